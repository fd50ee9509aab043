/*
 * Finds a component to run the resource coroutines on: the registered root while it is active,
 * otherwise a hidden object that survives scene changes. Both are held as references shared by all
 * callers.
 */
#include "resources/RoutineHost.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {
namespace {

class ResourceRoutineRunner : public engine::Component {};

engine::Ref<engine::Component> g_root;
engine::Ref<engine::Component> g_hidden;

}  // namespace

void RoutineHost::SetRoot(engine::Component* root) { g_root = engine::Ref<engine::Component>(root); }

engine::Component* RoutineHost::Get() {
    if (!engine::Engine::Current()) return nullptr;
    if (auto* r = g_root.get(); r && r->gameObject()->activeInHierarchy()) return r;
    // Made on first need and reused afterwards.
    if (!g_hidden) {
        auto* go = engine::GameObject::Create("[ResourceRoutines]");
        go->DontDestroyOnLoad();
        g_hidden = engine::Ref<engine::Component>(go->AddComponent<ResourceRoutineRunner>());
    }
    return g_hidden.get();
}

// On false the routine never starts, so the caller must finish the work itself, as
// ResourceLoadInfo::LoadAsync does.
bool RoutineHost::Start(engine::Routine routine) {
    engine::Component* host = Get();
    if (!host) return false;
    host->StartCoroutine(std::move(routine));
    return true;
}

}  // namespace game
