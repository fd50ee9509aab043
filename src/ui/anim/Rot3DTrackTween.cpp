#include "ui/anim/Rot3DTrackTween.h"

namespace game {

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

}  // namespace game
