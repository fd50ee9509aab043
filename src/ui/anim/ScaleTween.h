#pragma once
#include "engine/core/Math.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Scales its own object from `from` to `to`.
class ScaleTween : public TweenBase {
public:
    engine::Vector3 from{0, 0, 0};
    engine::Vector3 to{1, 1, 1};

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void DoTween(float t) override;
};

}  // namespace game
