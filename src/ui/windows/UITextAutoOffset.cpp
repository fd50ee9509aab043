/*
 * Sets a text and shifts a rectangle along x when the text exceeds a given length. The shift is
 * measured from the position Awake stored, not the current one, so repeated SetText calls do not
 * add up; Awake must have run first.
 */
#include "ui/windows/UITextAutoOffset.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "ui/windows/UiSettings.h"

namespace game {

void UITextAutoOffset::Awake() {
    if (!target) target = GetComponent<engine::Text>();
    if (!offsetRect) offsetRect = rectTransform();
    if (auto* rt = offsetRect.get()) oriPos_ = rt->anchoredPosition;
}

int UITextAutoOffset::TextLength(const std::string& s) {
    int units = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // An ASCII letter followed by a four-byte character gives 1 + 2 = 3.
        units += (c >= 0xF0) ? 2 : 1;
    }
    return units;
}

void UITextAutoOffset::SetText(const std::string& text) {
    if (auto* t = target.get()) t->SetText(text);
    if (auto* rt = offsetRect.get()) {
        // With initCharCount 2, maxOffsetCount 3 and a length of 7, the 5 extra are cut to 3. The
        // inner max keeps the upper bound at 0 or more, as std::clamp needs ordered bounds.
        int extra = std::clamp(TextLength(text) - initCharCount, 0, std::max(0, maxOffsetCount));
        rt->anchoredPosition = oriPos_ + engine::Vector2{offsetPerChar * static_cast<float>(extra), 0};
    }
}

void UITextAutoOffset::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    settings::Read(s, "offsetPerChar", offsetPerChar);
    settings::Read(s, "initCharCount", initCharCount);
    settings::Read(s, "maxOffsetCount", maxOffsetCount);
    engine::Text* text = nullptr;
    settings::ReadComponent(s, "target", r, "Text", text);
    if (text) target = text;
    engine::GameObject* go = nullptr;
    settings::ReadObject(s, "offsetRect", r, go);
    if (go && go->rectTransform()) offsetRect = go->rectTransform();
}

}  // namespace game
