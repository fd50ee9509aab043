/*
 * Polls the parent effect each frame and, once it is dead, hides this object directly or at the
 * end of its tween. Enabling the object arms the watch again.
 */
#include "ui/windows/ParticleChildAutoHide.h"

#include "engine/core/GameObject.h"
#include "ui/windows/UiSettings.h"

namespace game {

void ParticleChildAutoHide::Awake() {
    if (!parent) parent = gameObject()->GetComponentInParent<engine::ParticleSystem>();
    if (!tween) tween = GetComponent<TweenBase>();
}

void ParticleChildAutoHide::Update() {
    if (!watching_) return;
    engine::ParticleSystem* ps = parent.get();
    if (!ps || ps->IsAlive()) return;
    // Cleared first, so later frames do not start the tween again while it plays.
    watching_ = false;
    if (TweenBase* t = tween.get()) {
        // The callback runs later, so it holds a Ref and checks it in case the object is gone.
        engine::Ref<engine::GameObject> self(gameObject());
        t->Play([self] {
            if (auto* go = self.get()) go->SetActive(false);
        });
    } else {
        gameObject()->SetActive(false);
    }
}

void ParticleChildAutoHide::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    engine::ParticleSystem* ps = nullptr;
    settings::ReadComponent(s, "parent", r, "ParticleSystem", ps);
    // Left unset otherwise, so that Awake can search the hierarchy.
    if (ps) parent = ps;
}

}  // namespace game
