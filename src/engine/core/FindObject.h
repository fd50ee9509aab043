#pragma once
// Looks for components over every loaded scene (the active one first, then the objects kept across loads).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (Scene* scene : {e->activeScene(), e->dontDestroyScene()}) {
        for (auto& root : scene->roots()) {
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) {
                if (includeInactive || found->enabled()) return found;
            }
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    Engine* e = Engine::Current();
    if (!e) return out;
    for (Scene* scene : {e->activeScene(), e->dontDestroyScene()})
        for (auto& root : scene->roots()) root->GetComponentsInChildren<T>(out, includeInactive);
    return out;
}

// Finds a root-level or nested object by name over the loaded scenes (active objects only).
GameObject* FindGameObject(std::string_view name);

}  // namespace engine
