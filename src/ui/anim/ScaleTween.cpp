/*
 * Writes the tween value as a scale on all three axes, unclamped, so with the default 0 to 1 a
 * curve value of 1.1 gives scale 1.1.
 */
#include "ui/anim/ScaleTween.h"

#include "engine/core/Transform.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void ScaleTween::DoTween(float t) {
    if (!gameObject()) return;
    transform().SetLocalScale(LerpUnclamped(from, to, t));
}

void ScaleTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
}

}  // namespace game
