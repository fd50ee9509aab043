#pragma once
// Object pools: named pools of template instances. A pool keeps its idle instances inactive under
// its own group object; Spawn hands one out (making more when none is idle) and Despawn takes it back,
// first telling every IOnPoolDespawn component of the instance so it can restore what play changed.
// A pool knows its templates by their root object's name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Template;
class Transform;

class IOnPoolDespawn {
public:
    virtual ~IOnPoolDespawn() = default;
    virtual void OnPoolDespawn() = 0;
};

// One template's instances inside a pool.
struct PrefabPool {
    std::shared_ptr<Template> prefab;
    int preloadAmount = 1;
    std::vector<Ref<GameObject>> spawned;
    std::vector<Ref<GameObject>> despawned;
};

class SpawnPool {
public:
    explicit SpawnPool(std::string poolName);
    ~SpawnPool();

    const std::string& poolName() const { return poolName_; }
    GameObject* group() const { return group_.get(); }

    // Registers a template and makes `preloadAmount` idle instances at once. False (nothing changes)
    // when the template is null or one of that name is already registered.
    bool CreatePrefabPool(std::shared_ptr<Template> prefab, int preloadAmount);
    bool HasPrefab(const std::string& prefabName) const;
    // An instance of the named template, active, under `parent` (or the pool's group); null when the
    // template is unknown or cannot be instantiated.
    GameObject* Spawn(const std::string& prefabName, Transform* parent = nullptr);
    GameObject* Spawn(const std::string& prefabName, Vector3 position, Transform* parent = nullptr);
    // Takes back an instance of this pool: OnPoolDespawn on its IOnPoolDespawn components, then it is
    // deactivated and put under the group. False for an object the pool did not hand out.
    bool Despawn(GameObject* instance);
    bool IsSpawned(const GameObject* instance) const;
    int CountSpawned(const std::string& prefabName) const;
    int CountDespawned(const std::string& prefabName) const;
    // Takes back every spawned instance.
    void DespawnAll();

private:
    GameObject* MakeIdle(PrefabPool& pool);
    std::string poolName_;
    Ref<GameObject> group_;
    std::map<std::string, PrefabPool> prefabs_;
};

// The registry of pools by name.
class PoolManager {
public:
    // The pool of that name, created when missing (or when its group object has gone with a scene).
    static SpawnPool* Create(const std::string& poolName);
    static SpawnPool* Get(const std::string& poolName);
    static bool Destroy(const std::string& poolName);
    static void DestroyAll();
};

}  // namespace engine
