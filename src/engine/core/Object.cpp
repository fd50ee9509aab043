/*
 * Gives each object an id and a shared token that handles consult to learn whether it still
 * exists, and routes destruction to the engine's schedule or, without an engine, carries it out at
 * once.
 */
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
std::atomic<int> g_nextId{1};
}

Object::Object() : token_(std::make_shared<Object*>(this)), instanceId_(g_nextId++) {}

// Runs after the derived destructors, so IsAlive stays true during them. Anyone still holding the
// token then reads null.
Object::~Object() { *token_ = nullptr; }

void Object::Destroy(Object* obj, float delaySeconds) {
    if (!obj) return;
    if (auto* e = Engine::Current()) {
        e->ScheduleDestroy(obj, delaySeconds);
    } else {
        DestroyImmediate(obj);
    }
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        go->DestroyNow();
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        // The transform goes only with its object.
        if (dynamic_cast<Transform*>(c)) return;
        c->gameObject()->DestroyComponentNow(c);
    }
}

}  // namespace engine
