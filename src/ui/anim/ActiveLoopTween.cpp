/*
 * Blinks a target object, showing it for the first half of each pass and hiding it for the second.
 */
#include "ui/anim/ActiveLoopTween.h"

#include "ui/windows/UiSettings.h"

namespace game {

void ActiveLoopTween::Awake() {
    loop = true;
    TweenBase::Awake();
    // Without a configured target the tween acts on its own object.
    if (!target) target = gameObject();
}

void ActiveLoopTween::DoTween(float t) {
    engine::GameObject* go = target.get();
    if (!go) return;
    bool show = t <= 0.5f;
    // SetActive is called just when the state changes, not on each step.
    if (go->activeSelf() != show) go->SetActive(show);
}

void ActiveLoopTween::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    engine::GameObject* go = nullptr;
    settings::ReadObject(s, "target", r, go);
    if (go) target = go;
}

}  // namespace game
