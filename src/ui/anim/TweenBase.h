#pragma once
// A script animation that maps its normalised time through an easing curve to a value, and applies
// that value to its target through DoTween.
#include "ui/anim/AnimationCurve.h"
#include "ui/anim/ScriptAnimBase.h"

namespace game {

class TweenBase : public ScriptAnimBase {
public:
    TweenBase();

    // Normalised time to tween value; without keys the plain time is used.
    AnimationCurve curve;
    // Apply the value for time 0 as soon as the component starts.
    bool startForce0 = false;

    // Applies the value for normalised time `t` at once, without playing.
    void ForceTo(float t);
    float ConvertT(float t) const;

    void ResetParam() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
    void DoOnUpdate() override;
    virtual void DoTween(float t) = 0;
};

}  // namespace game
