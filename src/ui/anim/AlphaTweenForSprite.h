#pragma once
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Fades one sprite renderer (its own by default) from `from` to `to`.
class AlphaTweenForSprite : public TweenBase {
public:
    engine::Ref<engine::SpriteRenderer> target;
    float from = 0;
    float to = 1;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
