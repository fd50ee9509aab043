#pragma once
// One cached resource of the resource cache (ResLoadMgr): its path, the loaded asset, how many users
// hold it, and where its load stands. Subclasses load from one kind of store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace game {

class BaseLoadInfo : public std::enable_shared_from_this<BaseLoadInfo> {
public:
    enum class LoadState { Init = 0, Loding = 1, Loded = 2, Error = 3 };
    using OnLoadEndCallback = std::function<void(const std::shared_ptr<BaseLoadInfo>&)>;

    virtual ~BaseLoadInfo() = default;

    std::string resPath;
    std::shared_ptr<engine::Asset> assetObj;
    int refCount = 1;
    LoadState loadedState = LoadState::Init;
    bool loadAsync = false;
    std::vector<OnLoadEndCallback> OnLoadedEnd;

    bool IsLoadAsync() const { return loadAsync; }
    LoadState LoadedState() const { return loadedState; }
    const std::string& Path() const { return resPath; }
    int RefCount() const { return refCount; }
    bool NoUse() const { return refCount <= 0; }
    void AddRef() { ++refCount; }
    void SubRef() { --refCount; }
    const std::shared_ptr<engine::Asset>& GetResObject() const { return assetObj; }

    virtual bool Load(const std::string& path) = 0;
    virtual bool LoadAsync(const std::string& path, OnLoadEndCallback onEnd) = 0;
    virtual void UnLoad() = 0;

    // Calls `onEnd` when the pending load ends, or at once when no load is pending.
    bool WaitLoadAsync(OnLoadEndCallback onEnd);

protected:
    // Tells every subscriber once, then forgets them.
    bool OnLoadEnd();
};

}  // namespace game
