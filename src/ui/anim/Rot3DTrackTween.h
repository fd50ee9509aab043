#pragma once
#include "ui/anim/TrackTween.h"

namespace game {

// Turns a transform between two sets of Euler angles (degrees): x follows the tween value, y and z
// follow `trackCurve` of it; every angle stops at `to`.
class Rot3DTrackTween : public TrackTween<engine::Vector3> {
protected:
    void DoTween(float t) override;
};

}  // namespace game
