/*
 * Places a transform on a track by passing t directly to x and through trackCurve to y, leaving z
 * as it was.
 */
#include "ui/anim/Pos2DTrackTween.h"

namespace game {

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

}  // namespace game
