/*
 * Keeps named pools of template instances so that objects can be reused instead of being
 * instantiated for every use. An instance travels between the two lists of its template: idle ones
 * wait in `despawned`, Spawn moves one to `spawned`, and Despawn moves it back. Both lists and the
 * group hold `Ref`s, which turn empty when their object is destroyed elsewhere, so the code prunes
 * or skips empty entries before using them. A pool whose group has gone can no longer spawn, and
 * the registry drops or replaces it when its name is next looked up.
 */
#include "engine/pool/PoolManager.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Built on first use. The map owns the pools, so a SpawnPool pointer handed out stays valid only
// until its entry is erased or replaced.
std::map<std::string, std::unique_ptr<SpawnPool>>& Pools() {
    static std::map<std::string, std::unique_ptr<SpawnPool>> pools;
    return pools;
}

void Prune(std::vector<Ref<GameObject>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<GameObject>& r) { return !r; }), list.end());
}

// Parents hear before their children, and inactive children are visited too.
void NotifyDespawn(GameObject* go) {
    for (auto& c : go->components())
        if (auto* listener = dynamic_cast<IOnPoolDespawn*>(c.get())) listener->OnPoolDespawn();
    for (auto& child : go->children()) NotifyDespawn(child.get());
}

}  // namespace

SpawnPool::SpawnPool(std::string poolName) : poolName_(std::move(poolName)) {
    group_ = Ref<GameObject>(GameObject::Create(poolName_ + "Pool"));
}

// The group may already be gone. Instances spawned under another parent are not touched here.
SpawnPool::~SpawnPool() {
    if (GameObject* g = group_.get()) Object::Destroy(g);
}

// Appends the new instance at the back of `despawned`, where Spawn picks it up next. On failure it
// returns null and leaves the lists as they were.
GameObject* SpawnPool::MakeIdle(PrefabPool& pool) {
    if (!group_) return nullptr;
    GameObject* inst = pool.prefab->Instantiate(&group_->transform());
    if (!inst) return nullptr;
    inst->SetActive(false);
    pool.despawned.emplace_back(inst);
    return inst;
}

bool SpawnPool::CreatePrefabPool(std::shared_ptr<Template> prefab, int preloadAmount) {
    if (!prefab || prefabs_.count(prefab->name)) return false;
    // The name has to be read before `prefab` is moved from on the next line.
    PrefabPool& pool = prefabs_[prefab->name];
    pool.prefab = std::move(prefab);
    pool.preloadAmount = preloadAmount;
    // A failed preload does not undo the registration: if the second of three instances fails, one
    // stays idle and the answer is still true.
    for (int i = 0; i < preloadAmount; ++i)
        if (!MakeIdle(pool)) break;
    return true;
}

bool SpawnPool::HasPrefab(const std::string& prefabName) const { return prefabs_.count(prefabName) > 0; }

GameObject* SpawnPool::Spawn(const std::string& prefabName, Transform* parent) {
    auto it = prefabs_.find(prefabName);
    if (it == prefabs_.end() || !group_) return nullptr;
    PrefabPool& pool = it->second;
    // Idle instances may have been destroyed since they were stored; after pruning, the one at the
    // back is alive.
    Prune(pool.despawned);
    if (pool.despawned.empty() && !MakeIdle(pool)) return nullptr;
    GameObject* inst = pool.despawned.back().get();
    pool.despawned.pop_back();
    // Reparented before activation, so the instance is already in place when it becomes active.
    if (parent) inst->transform().SetParent(parent, false);
    inst->SetActive(true);
    pool.spawned.emplace_back(inst);
    return inst;
}

GameObject* SpawnPool::Spawn(const std::string& prefabName, Vector3 position, Transform* parent) {
    GameObject* inst = Spawn(prefabName, parent);
    if (inst) inst->transform().SetPosition(position);
    return inst;
}

bool SpawnPool::Despawn(GameObject* instance) {
    if (!instance || !instance->IsAlive()) return false;
    for (auto& [name, pool] : prefabs_) {
        auto it = std::find_if(pool.spawned.begin(), pool.spawned.end(),
                               [&](const Ref<GameObject>& r) { return r.get() == instance; });
        if (it == pool.spawned.end()) continue;
        // Taken off the list before the listeners run, so a listener that despawns the same
        // instance again gets false instead of recursing.
        pool.spawned.erase(it);
        NotifyDespawn(instance);
        instance->SetActive(false);
        if (group_) instance->transform().SetParent(&group_->transform(), false);
        pool.despawned.emplace_back(instance);
        return true;
    }
    return false;
}

// Empty refs yield null, so without the `instance` test a null argument would match a destroyed
// entry.
bool SpawnPool::IsSpawned(const GameObject* instance) const {
    for (auto& [name, pool] : prefabs_)
        for (auto& r : pool.spawned)
            if (r.get() == instance && instance) return true;
    return false;
}

// Destroyed instances stay listed until the next prune, so only live refs count: three spawned
// with one destroyed gives 2.
int SpawnPool::CountSpawned(const std::string& prefabName) const {
    auto it = prefabs_.find(prefabName);
    if (it == prefabs_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.spawned.begin(), it->second.spawned.end(),
                                          [](const Ref<GameObject>& r) { return static_cast<bool>(r); }));
}

int SpawnPool::CountDespawned(const std::string& prefabName) const {
    auto it = prefabs_.find(prefabName);
    if (it == prefabs_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.despawned.begin(), it->second.despawned.end(),
                                          [](const Ref<GameObject>& r) { return static_cast<bool>(r); }));
}

void SpawnPool::DespawnAll() {
    for (auto& [name, pool] : prefabs_) {
        // Iterates over a copy because Despawn erases from `pool.spawned`, which would invalidate
        // the loop's iterators.
        auto spawned = pool.spawned;
        for (auto& r : spawned)
            if (GameObject* g = r.get()) Despawn(g);
        Prune(pool.spawned);
    }
}

SpawnPool* PoolManager::Create(const std::string& poolName) {
    auto& pools = Pools();
    auto it = pools.find(poolName);
    if (it != pools.end() && it->second->group()) return it->second.get();
    auto pool = std::make_unique<SpawnPool>(poolName);
    SpawnPool* raw = pool.get();
    // Replacing an entry whose group has gone deletes the old SpawnPool, and pointers to it end
    // here.
    pools[poolName] = std::move(pool);
    return raw;
}

SpawnPool* PoolManager::Get(const std::string& poolName) {
    auto& pools = Pools();
    auto it = pools.find(poolName);
    if (it == pools.end()) return nullptr;
    if (!it->second->group()) {
        // Its group went with a scene: the pool and its instances are gone.
        pools.erase(it);
        return nullptr;
    }
    return it->second.get();
}

bool PoolManager::Destroy(const std::string& poolName) { return Pools().erase(poolName) > 0; }

void PoolManager::DestroyAll() { Pools().clear(); }

}  // namespace engine
