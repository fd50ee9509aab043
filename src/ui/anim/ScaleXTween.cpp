/*
 * Reads the current local scale, replaces x with the unclamped tween value and writes it back, so
 * y and z keep what other code gave them.
 */
#include "ui/anim/ScaleXTween.h"

#include "engine/core/Transform.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void ScaleXTween::DoTween(float t) {
    if (!gameObject()) return;
    engine::Vector3 s = transform().localScale();
    s.x = LerpUnclamped(from, to, t);
    transform().SetLocalScale(s);
}

void ScaleXTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
}

}  // namespace game
