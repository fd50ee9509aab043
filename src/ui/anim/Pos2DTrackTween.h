#pragma once
#include "ui/anim/TrackTween.h"

namespace game {

// Moves a transform along a track: x follows the tween value, y follows `trackCurve` of it, so a
// straight tween can draw an arc. Both stop at `to` even when the curve overshoots.
class Pos2DTrackTween : public TrackTween<engine::Vector2> {
protected:
    void DoTween(float t) override;
};

}  // namespace game
