#pragma once
// A user-interface text: a string drawn in the game's font (DejaVu Sans) inside its rectangle, wrapped
// to the rectangle's width, aligned like a numeric keypad read from the top left.
#include <string>

#include "engine/render/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    // In reference units (the canvas scales it to pixels).
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;

    void Draw(DrawList& list) override;
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

private:
    std::string text_;
};

}  // namespace engine
