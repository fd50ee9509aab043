#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Fades several sprite renderers, each relative to the alpha it had when the component was created.
class AlphaMultipleTweenForSprites : public TweenBase {
public:
    std::vector<engine::Ref<engine::SpriteRenderer>> targets;
    float from = 0;
    float to = 1;
    std::vector<float> oriAlphas;  // recorded when the component is created

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
