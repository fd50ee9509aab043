#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Text.h"

namespace game {

// Moves a rectangle sideways as a text grows (an icon that must stay clear of a number): every
// character past `initCharCount` moves it by `offsetPerChar`, up to `maxOffsetCount` characters.
class UITextAutoOffset : public engine::Component {
public:
    engine::Ref<engine::Text> target;              // own text when not set
    engine::Ref<engine::RectTransform> offsetRect;  // own rectangle when not set
    float offsetPerChar = 0;
    int initCharCount = 0;
    int maxOffsetCount = 0;

    void SetText(const std::string& text);
    engine::Vector2 originalPosition() const { return oriPos_; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    // Length as the text's characters count it (UTF-16 units: characters beyond the basic plane count twice).
    static int TextLength(const std::string& utf8);

protected:
    void Awake() override;

private:
    engine::Vector2 oriPos_{};
};

}  // namespace game
