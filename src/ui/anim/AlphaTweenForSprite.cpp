/*
 * Fades a single sprite renderer by writing the interpolated alpha straight into its colour field.
 */
#include "ui/anim/AlphaTweenForSprite.h"

#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphaTweenForSprite::Awake() {
    TweenBase::Awake();
    // Looks on its own object only when no target was set before.
    if (!target) target = GetComponent<engine::SpriteRenderer>();
}

void AlphaTweenForSprite::DoTween(float t) {
    // Without a live target the step does nothing.
    if (auto* g = target.get()) {
        g->color.a = LerpUnclamped(from, to, t);
    }
}

void AlphaTweenForSprite::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    engine::SpriteRenderer* g = nullptr;
    settings::ReadComponent(s, "target", r, "", g);
    if (g) target = g;
}

}  // namespace game
