/*
 * Gives a list of graphics one common alpha, overwriting whatever alpha each had and keeping the
 * rest of its colour.
 */
#include "ui/anim/AlphasTween.h"

#include "engine/core/GameObject.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphasTween::Awake() {
    TweenBase::Awake();
    // An explicit list switches the search off, so graphics below the object but not listed stay
    // untouched.
    if (targets.empty()) {
        // Hidden parts are included: they fade with the rest once they are shown.
        std::vector<engine::Graphic*> found;
        gameObject()->GetComponentsInChildren<engine::Graphic>(found, true);
        for (auto* g : found) targets.emplace_back(g);
    }
}

void AlphasTween::DoTween(float t) {
    float a = LerpUnclamped(from, to, t);
    for (auto& ref : targets) {
        auto* g = ref.get();
        if (!g) continue;
        // Works on a copy of the colour, which takes effect only through SetColor.
        engine::Color c = g->color();
        c.a = a;
        g->SetColor(c);
    }
}

void AlphasTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    std::vector<engine::Graphic*> list;
    settings::ReadComponents(s, "targets", r, "", list);
    // With no graphics found, the current list stays, and an empty one is filled in Awake.
    if (!list.empty()) {
        targets.clear();
        for (auto* g : list) targets.emplace_back(g);
    }
}

}  // namespace game
