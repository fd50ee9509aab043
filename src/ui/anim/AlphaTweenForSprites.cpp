/*
 * Gives a list of sprite renderers one common alpha, whatever alpha each had before.
 */
#include "ui/anim/AlphaTweenForSprites.h"

#include "engine/core/GameObject.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphaTweenForSprites::Awake() {
    TweenBase::Awake();
    // The search runs once, here, so renderers added below the object later are not faded.
    if (targets.empty()) {
        // Hidden parts are included: they fade with the rest once they are shown.
        std::vector<engine::SpriteRenderer*> found;
        gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(found, true);
        for (auto* g : found) targets.emplace_back(g);
    }
}

void AlphaTweenForSprites::DoTween(float t) {
    // Worked out once per step, since it is the same for the whole list.
    float a = LerpUnclamped(from, to, t);
    for (auto& ref : targets) {
        auto* g = ref.get();
        // A missing target is passed over without stopping the fade of the others.
        if (!g) continue;
        g->color.a = a;
    }
}

void AlphaTweenForSprites::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    std::vector<engine::SpriteRenderer*> list;
    settings::ReadComponents(s, "targets", r, "", list);
    // A list that was found replaces the earlier targets and does not add to them.
    if (!list.empty()) {
        targets.clear();
        for (auto* g : list) targets.emplace_back(g);
    }
}

}  // namespace game
