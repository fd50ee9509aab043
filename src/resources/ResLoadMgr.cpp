/*
 * Keeps one counted entry per path and hands it out to synchronous and asynchronous callers alike.
 * Each load of a cached path adds a reference that must be matched by an UnLoadResource call; when
 * the count reaches zero the asset is released and the entry leaves the map. Clearing or
 * destroying the cache releases assets without regard to the counts.
 */
#include "resources/ResLoadMgr.h"

#include "resources/ResourceLoadInfo.h"

namespace game {

ResLoadMgr::~ResLoadMgr() {
    for (auto& [path, info] : resourceObjects)
        if (info) info->UnLoad();
}

std::shared_ptr<BaseLoadInfo> ResLoadMgr::ResourceLoad(const std::string& path) {
    if (auto it = resourceObjects.find(path); it != resourceObjects.end()) {
        const auto& info = it->second;
        // A pending asynchronous load is finished now; its routine later only signals the end.
        if (info->loadedState == BaseLoadInfo::LoadState::Loding) info->Load(path);
        info->AddRef();
        return info;
    }
    auto info = std::make_shared<ResourceLoadInfo>();
    // A failed first load is not cached, so the next call for the path tries the engine again.
    if (!info->Load(path)) return nullptr;
    resourceObjects[path] = info;
    return info;
}

std::shared_ptr<BaseLoadInfo> ResLoadMgr::ResourceLoadAsync(const std::string& path, OnLoadEnd onEnd) {
    if (auto it = resourceObjects.find(path); it != resourceObjects.end()) {
        auto info = it->second;
        info->AddRef();
        if (onEnd) {
            // A finished entry answers at once even in state Error, so callbacks must check for an
            // object.
            if (info->loadedState == BaseLoadInfo::LoadState::Loding) info->OnLoadedEnd.push_back(std::move(onEnd));
            else onEnd(info);
        }
        return info;
    }
    auto info = std::make_shared<ResourceLoadInfo>();
    // Cached before loading, so a load that fails at once still leaves its entry (state Error).
    resourceObjects[path] = info;
    // LoadAsync passes null when the engine gives no request; the wrapper filters that out, so
    // onEnd never receives a null entry.
    info->LoadAsync(path, [onEnd](const std::shared_ptr<BaseLoadInfo>& done) {
        if (onEnd && done) onEnd(done);
    });
    return info;
}

bool ResLoadMgr::UnLoadResource(const std::shared_ptr<BaseLoadInfo>& info) {
    if (!info) return false;
    info->SubRef();
    if (info->refCount <= 0) {
        info->UnLoad();
        auto it = resourceObjects.find(info->resPath);
        // A caller may still hold an entry from before ClearAllResource while the path has been
        // loaded anew; the comparison keeps that newer entry in the map.
        if (it != resourceObjects.end() && it->second == info) resourceObjects.erase(it);
        return true;
    }
    return false;
}

bool ResLoadMgr::UnLoadResource(const std::string& path) {
    auto it = resourceObjects.find(path);
    if (it == resourceObjects.end()) return false;
    auto info = it->second;  // keep it alive while it is removed
    return UnLoadResource(info);
}

std::shared_ptr<BaseLoadInfo> ResLoadMgr::FindLoadInfo(const std::string& path) const {
    auto it = resourceObjects.find(path);
    return it == resourceObjects.end() ? nullptr : it->second;
}

void ResLoadMgr::ClearAllResource() {
    // The map is emptied before any UnLoad runs, so a look-up made meanwhile finds no
    // half-released entry.
    auto all = std::move(resourceObjects);
    resourceObjects.clear();
    for (auto& [path, info] : all)
        if (info) info->UnLoad();
}

void ResLoadMgr::ClearSingleton() {
    Singleton<ResLoadMgr>::ClearSingleton();
    ClearAllResource();
}

}  // namespace game
