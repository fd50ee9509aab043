#include "ui/anim/Pos2DTrackTween.h"

#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

Pos2DTrackTween::Pos2DTrackTween() : trackCurve(AnimationCurve::Linear(0, 0, 1, 1)) {}

void Pos2DTrackTween::Awake() {
    TweenBase::Awake();
    if (!target) target = &transform();
}

void Pos2DTrackTween::DoTween(float t) {
    engine::Transform* tr = target.get();
    if (!tr) return;
    float x = LerpClamped(from.x, to.x, t);
    float y = LerpClamped(from.y, to.y, trackCurve.Evaluate(t));
    if (local) {
        engine::Vector3 p = tr->localPosition();
        tr->SetLocalPosition({x, y, p.z});
    } else {
        engine::Vector3 p = tr->position();
        tr->SetPosition({x, y, p.z});
    }
}

void Pos2DTrackTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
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
