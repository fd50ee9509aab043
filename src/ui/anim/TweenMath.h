#pragma once
// Interpolation as the tweens use it: "lerp" runs on past 0..1 (an overshooting curve overshoots the
// value), "clamped lerp" stops at the ends.
#include "engine/core/Math.h"

namespace game {

inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float LerpClamped(float a, float b, float t) { return a + (b - a) * engine::Clamp01(t); }
inline engine::Vector2 LerpUnclamped(engine::Vector2 a, engine::Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline engine::Vector3 LerpUnclamped(engine::Vector3 a, engine::Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace game
