/*
 * Forwards a component's routine and delayed-call requests to the current engine with the
 * component as owner, and turns them into no-ops when no engine is running.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Component::Component() = default;
Component::~Component() {
    // Uses the stored engine rather than Engine::Current(), since that is the one holding this
    // component's schedule entry.
    if (engine_) engine_->UnregisterComponent(this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the refresh so isActiveAndEnabled() already gives the new answer there;
    // unattached, only the flag changes.
    enabled_ = on;
    if (gameObject_) gameObject_->RefreshComponent(this);
}

RoutineId Component::StartCoroutine(Routine routine) {
    auto* e = Engine::Current();
    // Returns 0 when nothing was started; a disabled component on an active object still passes.
    if (!e || !gameObject_ || !gameObject_->activeInHierarchy()) return 0;
    return e->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    if (auto* e = Engine::Current()) e->StopRoutine(this, id);
}

void Component::StopAllCoroutines() {
    if (auto* e = Engine::Current()) e->StopRoutines(this);
}

void Component::Invoke(std::function<void()> fn, float delaySeconds, std::string tag) {
    if (auto* e = Engine::Current()) e->AddInvoke(this, std::move(fn), delaySeconds, std::move(tag));
}

void Component::CancelInvoke() {
    // Null means no tag filter, unlike a pointer to an empty tag.
    if (auto* e = Engine::Current()) e->CancelInvokes(this, nullptr);
}

void Component::CancelInvoke(const std::string& tag) {
    if (auto* e = Engine::Current()) e->CancelInvokes(this, &tag);
}

bool Component::IsInvoking() const {
    auto* e = Engine::Current();
    return e && e->HasInvokes(this);
}

}  // namespace engine
