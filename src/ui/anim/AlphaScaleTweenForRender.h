#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Fades one colour of a renderer's material, relative to the alpha that colour had when the component
// was created (effects drawn with tinted materials).
class AlphaScaleTweenForRender : public TweenBase {
public:
    engine::Ref<engine::Renderer> target;  // own renderer when not set
    std::string colorName = "_Color";
    float from = 0;
    float to = 1;
    float oriAlpha = 1;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
