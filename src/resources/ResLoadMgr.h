#pragma once
// The process-wide resource cache: one entry per path, shared by every user and counted. Only the
// first load of a path reaches the engine; later loads cost a look-up and a count.
#include <memory>
#include <string>
#include <unordered_map>

#include "app/Singleton.h"
#include "resources/BaseLoadInfo.h"

namespace game {

class ResLoadMgr : public Singleton<ResLoadMgr> {
public:
    using OnLoadEnd = BaseLoadInfo::OnLoadEndCallback;

    ResLoadMgr() = default;
    ~ResLoadMgr() override;

    // Paths exactly as given (case-sensitive).
    std::unordered_map<std::string, std::shared_ptr<BaseLoadInfo>> resourceObjects;

    bool Init() { return true; }
    // Synchronous: the entry with one more reference, or null when nothing could be loaded.
    std::shared_ptr<BaseLoadInfo> ResourceLoad(const std::string& path);
    // Asynchronous: never null; `onEnd` runs when the load ends (at once when it already has).
    std::shared_ptr<BaseLoadInfo> ResourceLoadAsync(const std::string& path, OnLoadEnd onEnd = {});
    // Takes one reference away; true when that freed the entry.
    bool UnLoadResource(const std::shared_ptr<BaseLoadInfo>& info);
    bool UnLoadResource(const std::string& path);
    // The cached entry, without touching its count.
    std::shared_ptr<BaseLoadInfo> FindLoadInfo(const std::string& path) const;
    // Unloads every entry whatever its count.
    void ClearAllResource();
    void ClearSingleton() override;
};

}  // namespace game
