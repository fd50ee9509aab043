#pragma once
// A song title that must stay on one line (a wrapped title runs into the line under it): its size steps
// down from the template's as the title grows, to no less than a floor.
#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Text.h"

namespace game {

// `templateSize` keeps the size the template gave (0 until the first call). A DejaVu Sans letter is
// about 0.56 of the size wide.
inline void FitOnOneLine(engine::Text& text, int& templateSize, int floor = 20) {
    if (templateSize == 0) templateSize = text.fontSize;
    const engine::RectTransform* rect = text.gameObject()->rectTransform();
    const float width = rect ? rect->rect().width : 0.0f;
    size_t letters = 0;
    for (unsigned char c : text.text()) letters += (c & 0xC0) != 0x80;
    if (width <= 0.0f || letters == 0) {
        text.fontSize = templateSize;
        return;
    }
    const float fits = width / (0.56f * static_cast<float>(letters));
    text.fontSize = std::clamp(static_cast<int>(fits), std::min(floor, templateSize), templateSize);
}

}  // namespace game
