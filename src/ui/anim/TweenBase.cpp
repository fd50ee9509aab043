/*
 * Each update sends the normalised time through direction and curve to DoTween, which the concrete
 * tween supplies; ForceTo takes the same path without a running clock.
 */
#include "ui/anim/TweenBase.h"

#include <algorithm>

#include "ui/windows/UiSettings.h"

namespace game {

TweenBase::TweenBase() : curve(AnimationCurve::Linear(0, 0, 1, 1)) {}

float TweenBase::ConvertT(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    // Reversal comes before the curve, so a backward pass retraces the same easing: time 0.25 is
    // looked up at 0.75.
    if (!dir) t = 1 - t;
    return curve.empty() ? t : curve.Evaluate(t);
}

void TweenBase::ForceTo(float t) { DoTween(ConvertT(t)); }

void TweenBase::ResetParam() {
    ScriptAnimBase::ResetParam();
    // A reset tween shows its start state (its end state when it runs reversed).
    DoTween(ConvertT(0));
}

void TweenBase::Start() {
    ScriptAnimBase::Start();
    if (startForce0) ForceTo(0);
}

void TweenBase::DoOnUpdate() { DoTween(ConvertT(NormalizeTime())); }

void TweenBase::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    ScriptAnimBase::LoadSettings(s, r);
    settings::Read(s, "curve", curve);
    settings::Read(s, "startForce0", startForce0);
}

}  // namespace game
