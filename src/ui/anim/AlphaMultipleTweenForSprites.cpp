/*
 * Fades a list of sprite renderers in proportion: Awake settles the targets and records their
 * alphas, and DoTween writes the shared alpha times the recorded one.
 */
#include "ui/anim/AlphaMultipleTweenForSprites.h"

#include "engine/core/GameObject.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphaMultipleTweenForSprites::Awake() {
    TweenBase::Awake();
    if (targets.empty()) {
        // Hidden parts are included: they fade with the rest once they are shown.
        std::vector<engine::SpriteRenderer*> found;
        gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(found, true);
        for (auto* g : found) targets.emplace_back(g);
    }
    oriAlphas.clear();
    // Index i here must match index i in targets, so an empty reference is recorded as 1 and not
    // skipped.
    for (auto& ref : targets) oriAlphas.push_back(ref ? ref->color.a : 1.0f);
}

void AlphaMultipleTweenForSprites::DoTween(float t) {
    float a = LerpUnclamped(from, to, t);
    for (size_t i = 0; i < targets.size(); ++i) {
        auto* g = targets[i].get();
        if (!g) continue;
        // A target without a recorded alpha counts as fully opaque; with a = 0.5, one recorded at
        // 0.6 is drawn at 0.3.
        float value = a * (i < oriAlphas.size() ? oriAlphas[i] : 1.0f);
        g->color.a = value;
    }
}

void AlphaMultipleTweenForSprites::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    std::vector<engine::SpriteRenderer*> list;
    settings::ReadComponents(s, "targets", r, "", list);
    // Targets need to be in place before Awake, the only step that records their alphas.
    if (!list.empty()) {
        targets.clear();
        for (auto* g : list) targets.emplace_back(g);
    }
}

}  // namespace game
