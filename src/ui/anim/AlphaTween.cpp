/*
 * Fades a single graphic by replacing the alpha of its current colour, whatever that alpha was
 * before.
 */
#include "ui/anim/AlphaTween.h"

#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphaTween::Awake() {
    TweenBase::Awake();
    // A target set beforehand wins; the object's own graphic is only the fallback.
    if (!target) target = GetComponent<engine::Graphic>();
}

void AlphaTween::DoTween(float t) {
    if (auto* g = target.get()) {
        engine::Color c = g->color();
        c.a = LerpUnclamped(from, to, t);
        g->SetColor(c);
    }
}

void AlphaTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    engine::Graphic* g = nullptr;
    settings::ReadComponent(s, "target", r, "", g);
    // Finding no graphic leaves the target unset or as it was.
    if (g) target = g;
}

}  // namespace game
