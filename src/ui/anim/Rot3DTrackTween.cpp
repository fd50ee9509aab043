#include "ui/anim/Rot3DTrackTween.h"

#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

Rot3DTrackTween::Rot3DTrackTween() : trackCurve(AnimationCurve::Linear(0, 0, 1, 1)) {}

void Rot3DTrackTween::Awake() {
    TweenBase::Awake();
    if (!target) target = &transform();
}

void Rot3DTrackTween::DoTween(float t) {
    engine::Transform* tr = target.get();
    if (!tr) return;
    float track = trackCurve.Evaluate(t);
    engine::Vector3 angles{LerpClamped(from.x, to.x, t), LerpClamped(from.y, to.y, track),
                           LerpClamped(from.z, to.z, track)};
    if (local) {
        tr->SetLocalEulerAngles(angles);
    } else {
        // Objects only turn about z in the world; x and y are kept on the object itself.
        engine::Vector3 own = tr->localEulerAngles();
        tr->SetLocalEulerAngles({angles.x, angles.y, own.z});
        tr->SetRotationZ(angles.z);
    }
}

void Rot3DTrackTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    settings::Read(s, "local", local);
    settings::Read(s, "trackCurve", trackCurve);
    engine::GameObject* go = nullptr;
    settings::ReadObject(s, "target", r, go);
    if (go) target = &go->transform();
}

}  // namespace game
