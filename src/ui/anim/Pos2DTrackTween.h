#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Moves a transform along a track: x follows the tween value, y follows `trackCurve` of it, so a
// straight tween can draw an arc. Both stop at `to` even when the curve overshoots.
class Pos2DTrackTween : public TweenBase {
public:
    Pos2DTrackTween();

    engine::Ref<engine::Transform> target;  // own transform when not set
    engine::Vector2 from{};
    engine::Vector2 to{};
    bool local = true;
    AnimationCurve trackCurve;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
