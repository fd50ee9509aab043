#pragma once
#include "engine/core/Object.h"
#include "engine/render/Graphic.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Fades one user-interface graphic (its own by default) from `from` to `to`; its colour is kept.
class AlphaTween : public TweenBase {
public:
    engine::Ref<engine::Graphic> target;
    float from = 0;
    float to = 1;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
