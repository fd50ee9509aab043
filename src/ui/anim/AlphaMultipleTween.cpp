/*
 * Fades a list of graphics together, multiplying the shared alpha for each target by the alpha
 * that Awake recorded for it in oriAlphas.
 */
#include "ui/anim/AlphaMultipleTween.h"

#include "engine/core/GameObject.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphaMultipleTween::Awake() {
    TweenBase::Awake();
    if (targets.empty()) {
        // Hidden parts are included: they fade with the rest once they are shown.
        std::vector<engine::Graphic*> found;
        gameObject()->GetComponentsInChildren<engine::Graphic>(found, true);
        for (auto* g : found) targets.emplace_back(g);
    }
    oriAlphas.clear();
    // A missing target still gets an entry of 1, so oriAlphas stays in step with targets by index.
    for (auto& ref : targets) oriAlphas.push_back(ref ? ref->color().a : 1.0f);
}

void AlphaMultipleTween::DoTween(float t) {
    float a = LerpUnclamped(from, to, t);
    for (size_t i = 0; i < targets.size(); ++i) {
        auto* g = targets[i].get();
        if (!g) continue;
        // The recorded alpha is scaled, not the current one, which would compound from frame to
        // frame: a = 0.5 on a recorded 0.4 gives 0.2.
        float value = a * (i < oriAlphas.size() ? oriAlphas[i] : 1.0f);
        engine::Color c = g->color();
        c.a = value;
        g->SetColor(c);
    }
}

void AlphaMultipleTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    std::vector<engine::Graphic*> list;
    settings::ReadComponents(s, "targets", r, "", list);
    // An empty result keeps the targets already set, and with none at all Awake collects them.
    if (!list.empty()) {
        targets.clear();
        for (auto* g : list) targets.emplace_back(g);
    }
}

}  // namespace game
