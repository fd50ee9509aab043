/*
 * Moves one rectangle by overwriting its anchored position with the point interpolated between two
 * ends.
 */
#include "ui/anim/AnchoredPositionTween.h"

#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AnchoredPositionTween::Awake() {
    TweenBase::Awake();
    if (!target) target = rectTransform();
}

void AnchoredPositionTween::DoTween(float t) {
    // Replaces the whole position, so an offset applied by other code is lost on the next step.
    if (auto* rt = target.get()) rt->anchoredPosition = LerpUnclamped(from, to, t);
}

void AnchoredPositionTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    engine::GameObject* go = nullptr;
    settings::ReadObject(s, "target", r, go);
    // An object without a rectangle is ignored and the target stays as it was.
    if (go && go->rectTransform()) target = go->rectTransform();
}

}  // namespace game
