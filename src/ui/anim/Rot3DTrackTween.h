#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Turns a transform between two sets of Euler angles (degrees): x follows the tween value, y and z
// follow `trackCurve` of it; every angle stops at `to`.
class Rot3DTrackTween : public TweenBase {
public:
    Rot3DTrackTween();

    engine::Ref<engine::Transform> target;  // own transform when not set
    engine::Vector3 from{};
    engine::Vector3 to{};
    bool local = true;
    AnimationCurve trackCurve;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
