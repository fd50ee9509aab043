#pragma once
// What Pos2DTrackTween and Rot3DTrackTween share: a transform (its own when not set) taken from one
// value to another along a track, `from`, `to`, `local` and the track curve, read from a template
// alike. Each applies its value in DoTween.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "ui/anim/TweenBase.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

template <class V>
class TrackTween : public TweenBase {
public:
    TrackTween() : trackCurve(AnimationCurve::Linear(0, 0, 1, 1)) {}

    engine::Ref<engine::Transform> target;  // own transform when not set
    V from{};
    V to{};
    bool local = true;
    AnimationCurve trackCurve;

    void LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) override {
        TweenBase::LoadSettings(s, r);
        settings::Read(s, "from", from);
        settings::Read(s, "to", to);
        settings::Read(s, "local", local);
        settings::Read(s, "trackCurve", trackCurve);
        engine::GameObject* go = nullptr;
        settings::ReadObject(s, "target", r, go);
        if (go) target = &go->transform();
    }

protected:
    void Awake() override {
        TweenBase::Awake();
        if (!target) target = &transform();
    }
};

}  // namespace game
