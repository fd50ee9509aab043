/*
 * Looks up scenes and objects through the current Engine, which holds the builders, listeners and
 * active scene, so no state lives here. A builder has to be registered before a load can use it by
 * name. FindGameObject walks the scene trees depth first and returns the first match.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;

Scene* Scene::Active() {
    Engine* e = Engine::Current();
    return e ? e->activeScene() : nullptr;
}

void SceneManager::RegisterScene(const std::string& name, Builder build) {
    // Registering a name again replaces its earlier builder.
    Engine::Current()->sceneBuilders[name] = std::move(build);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Engine::Current()->sceneBuilders.count(name) > 0;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, std::function<void()> onLoaded) {
    return Engine::Current()->QueueSceneLoad(name, std::move(onLoaded));
}

Scene* SceneManager::GetActiveScene() { return Engine::Current()->activeScene(); }

std::string SceneManager::ActiveSceneName() {
    Scene* s = GetActiveScene();
    return s ? s->name() : std::string();
}

void SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    Engine::Current()->sceneLoadedListeners.push_back(std::move(listener));
}

}  // namespace engine

#include "engine/core/FindObject.h"

namespace engine {
namespace {
GameObject* FindIn(GameObject* go, std::string_view name) {
    // An inactive object hides its whole subtree, even children whose own flag is on.
    if (!go->activeSelf()) return nullptr;
    if (go->name == name) return go;
    for (auto& c : go->children())
        if (auto* f = FindIn(c.get(), name)) return f;
    return nullptr;
}
}  // namespace

GameObject* FindGameObject(std::string_view name) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    // The active scene is searched first, so on equal names its object wins over one kept across
    // loads.
    for (Scene* scene : {e->activeScene(), e->dontDestroyScene()})
        for (auto& root : scene->roots())
            if (auto* f = FindIn(root.get(), name)) return f;
    return nullptr;
}

}  // namespace engine
