/*
 * Loads assets and instances through the shared cache and records what must be given back. Plain
 * resources are counted per path in `resources`, while each instance has its own record in
 * `instanceList` with its own cache reference. Both kinds go back through UnLoadResource, singly
 * by the delete methods or together by ClearAllInstanceAndResource. A cleared set can be used
 * again; after Destroy, new loads are refused.
 */
#include "resources/ResourceSet.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "resources/ResLoadMgr.h"

namespace game {

ResourceSet::ResourceSet(std::string name) : setName(std::move(name)) {}

// Asking again for a registered path raises only this set's count. Two calls for one path leave
// count 2 but a single cache reference, so the second DeleteResource is the one that reaches the
// cache.
std::shared_ptr<engine::Asset> ResourceSet::AddResource(const std::string& path) {
    if (path.empty() || hasDestroy) return nullptr;
    if (auto it = resources.find(path); it != resources.end()) {
        it->second->AddRef();
        return it->second->GetResObject();
    }
    ResLoadMgr* cache = ResLoadMgr::singleton();
    auto info = cache ? cache->ResourceLoad(path) : nullptr;
    if (!info || !info->GetResObject()) {
        engine::Log::Warning("not find Resource [" + path + "]");
        return nullptr;
    }
    auto record = std::make_shared<ResourceInfo>();
    record->resInfo = info;
    resources[path] = record;
    return info->GetResObject();
}

// The record is registered before the load ends, so its object may still be null on return; use
// `onEnd` to learn when it is ready. The callback captures the record, which keeps it alive even
// if the path is deleted from the set meanwhile.
std::shared_ptr<ResourceSet::ResourceInfo> ResourceSet::AddResourceAsync(const std::string& path, OnLoadResEnd onEnd) {
    if (hasDestroy) return nullptr;
    std::shared_ptr<ResourceInfo> record;
    if (auto it = resources.find(path); it != resources.end()) {
        record = it->second;
        record->AddRef();
    } else {
        ResLoadMgr* cache = ResLoadMgr::singleton();
        if (!cache) return nullptr;
        record = std::make_shared<ResourceInfo>();
        record->resInfo = cache->ResourceLoadAsync(path);
        resources[path] = record;
    }
    if (onEnd && record->resInfo)
        record->resInfo->WaitLoadAsync([record, onEnd](const std::shared_ptr<BaseLoadInfo>&) { onEnd(record); });
    return record;
}

void ResourceSet::DeleteResource(const std::string& path) {
    if (path.empty()) return;
    auto it = resources.find(path);
    if (it == resources.end()) return;
    // The copy outlives the erase below, which would otherwise free the record before its resInfo
    // is handed to the cache.
    auto record = it->second;
    record->SubRef();
    if (record->count <= 0) {
        resources.erase(it);
        if (ResLoadMgr* cache = ResLoadMgr::singleton()) cache->UnLoadResource(record->resInfo);
    }
}

// Gives null when the asset is missing or is not a template. The placement counts only when both
// pointers are set; with one alone the template's own placement is used.
engine::GameObject* ResourceSet::Instantiate(const std::shared_ptr<BaseLoadInfo>& info, const engine::Vector3* position,
                                             const engine::Vector3* rotation) {
    auto templ = info->GetResObject() ? info->GetResObject()->As<engine::Template>() : nullptr;
    if (!templ) return nullptr;
    if (position && rotation) return templ->Instantiate(*position, *rotation);
    return templ->Instantiate();
}

engine::GameObject* ResourceSet::AddInstance(const std::string& path, const engine::Vector3* position,
                                             const engine::Vector3* rotation) {
    if (hasDestroy) return nullptr;
    ResLoadMgr* cache = ResLoadMgr::singleton();
    // Takes a fresh cache reference on every call: three instances of one path hold three
    // references, and none of them appears in `resources`.
    auto info = cache ? cache->ResourceLoad(path) : nullptr;
    if (!info || !info->GetResObject()) {
        engine::Log::Warning("not find instance [" + path + "]");
        return nullptr;
    }
    engine::GameObject* instance = Instantiate(info, position, rotation);
    // The record keeps the reference even when the asset was no template (no scene object came of
    // it); clearing the set gives it back.
    instanceList.push_back({engine::Ref<engine::GameObject>(instance), info});
    return instance;
}

engine::GameObject* ResourceSet::AddGameInstance(const std::string& path) { return AddInstance(path, nullptr, nullptr); }

engine::GameObject* ResourceSet::AddGameInstance(const std::string& path, engine::Vector3 position,
                                                 engine::Vector3 rotation) {
    return AddInstance(path, &position, &rotation);
}

engine::GameObject* ResourceSet::AddGameInstanceAsSubObject(const std::string& path, engine::GameObject* parent) {
    engine::GameObject* instance = AddGameInstance(path);
    if (instance && parent) {
        engine::Transform& t = instance->transform();
        // The template's local placement holds relative to the new parent.
        engine::Vector3 pos = t.localPosition(), euler = t.localEulerAngles(), scale = t.localScale();
        t.SetParent(&parent->transform(), false);
        t.SetLocalPosition(pos);
        t.SetLocalEulerAngles(euler);
        t.SetLocalScale(scale);
    }
    return instance;
}

// The callback may run inside this call, when the entry has already loaded, or much later, so it
// captures path and placement by value. The weak token tells it whether the set still exists.
void ResourceSet::AddInstanceAsync(const std::string& path, bool placed, engine::Vector3 position,
                                   engine::Vector3 rotation, OnObjectLoadEnd onEnd) {
    if (hasDestroy) return;
    ResLoadMgr* cache = ResLoadMgr::singleton();
    if (!cache) return;
    std::weak_ptr<bool> alive = alive_;
    cache->ResourceLoadAsync(path, [this, alive, path, placed, position, rotation,
                                    onEnd](const std::shared_ptr<BaseLoadInfo>& info) {
        if (!info->GetResObject()) {
            engine::Log::Warning("not find instance Async[" + path + "]");
            return;
        }
        // The token must be tested first, because hasDestroy is read through `this`, which dangles
        // once the set is gone. No record will hold the reference, so it is returned here.
        if (alive.expired() || hasDestroy) {
            if (ResLoadMgr* c = ResLoadMgr::singleton()) c->UnLoadResource(info);
            return;
        }
        // Pointers to the captured copies, or null for both when no placement was asked for.
        engine::GameObject* instance = Instantiate(info, placed ? &position : nullptr, placed ? &rotation : nullptr);
        instanceList.push_back({engine::Ref<engine::GameObject>(instance), info});
        if (onEnd) onEnd(instance);
    });
}

void ResourceSet::AddGameInstanceAsync(const std::string& path, OnObjectLoadEnd onEnd) {
    AddInstanceAsync(path, false, {}, {}, std::move(onEnd));
}

void ResourceSet::AddGameInstanceAsync(const std::string& path, engine::Vector3 position, engine::Vector3 rotation,
                                       OnObjectLoadEnd onEnd) {
    AddInstanceAsync(path, true, position, rotation, std::move(onEnd));
}

// Returns true only for an instance this set recorded. Any other live object is still destroyed,
// but the result is false and no cache reference is given back.
bool ResourceSet::DeleteInstance(engine::GameObject* instance, bool immediate) {
    auto destroy = [immediate](engine::GameObject* go) {
        if (immediate) engine::Object::DestroyImmediate(go);
        else engine::Object::Destroy(go);
    };
    // Searches from the newest record back; with three records i takes 2, 1, 0, and an empty list
    // skips the loop.
    for (size_t i = instanceList.size(); i-- > 0;) {
        if (instanceList[i].obj.get() != instance || !instance) continue;
        auto record = instanceList[i];
        // The record leaves the list before the object is destroyed, so code run by an immediate
        // destruction no longer finds it there.
        instanceList.erase(instanceList.begin() + static_cast<std::ptrdiff_t>(i));
        if (engine::GameObject* go = record.obj.get()) destroy(go);
        if (ResLoadMgr* cache = ResLoadMgr::singleton()) cache->UnLoadResource(record.resInfo);
        return true;
    }
    if (instance && instance->IsAlive()) {
        // Clearing drops the records of instances whose owners may still call DeleteInstance, so
        // after a clear an unknown object is expected and draws no warning.
        if (!hasClear)
            engine::Log::Warning("destroy object error! not find obj [" + instance->name + "] in " + setName + "!");
        destroy(instance);
    }
    return false;
}

void ResourceSet::ClearAllInstanceAndResource() {
    hasClear = true;
    if (ResLoadMgr* cache = ResLoadMgr::singleton()) {
        // Iterates over a copy, so a change to instanceList during destruction cannot invalidate
        // the loop.
        auto instances = instanceList;
        for (auto& record : instances) {
            if (engine::GameObject* go = record.obj.get()) engine::Object::Destroy(go);
            cache->UnLoadResource(record.resInfo);
        }
        std::vector<std::string> paths;
        paths.reserve(resources.size());
        for (auto& [path, record] : resources) paths.push_back(path);
        // One reference per path, whatever the record's count: a path added three times took only
        // one from the cache.
        for (auto& path : paths) cache->UnLoadResource(path);
    }
    instanceList.clear();
    resources.clear();
}

void ResourceSet::Destroy() {
    // Set before clearing, so pending asynchronous instances and any load requested during the
    // clean-up are turned away.
    hasDestroy = true;
    ClearAllInstanceAndResource();
}

}  // namespace game
