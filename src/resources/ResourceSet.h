#pragma once
// An owner's ledger of built-in resources and of the instances it made from templates. Each path it
// registered holds one reference in the cache (whatever its own count), each live instance one more;
// clearing the set gives them all back.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "resources/BaseLoadInfo.h"

namespace game {

class ResourceSet {
public:
    struct InstranceInfo {
        engine::Ref<engine::GameObject> obj;
        std::shared_ptr<BaseLoadInfo> resInfo;
    };

    class ResourceInfo {
    public:
        std::shared_ptr<BaseLoadInfo> resInfo;
        int count = 1;

        std::shared_ptr<engine::Asset> GetResObject() const { return resInfo ? resInfo->GetResObject() : nullptr; }
        std::shared_ptr<engine::Asset> ResObject() const { return GetResObject(); }
        std::string Path() const { return resInfo ? resInfo->Path() : std::string(); }
        const std::shared_ptr<BaseLoadInfo>& InternalLoadInfo() const { return resInfo; }
        int RefCount() const { return count; }
        void AddRef() { ++count; }
        void SubRef() { --count; }
    };

    using OnLoadResEnd = std::function<void(const std::shared_ptr<ResourceInfo>&)>;
    using OnObjectLoadEnd = std::function<void(engine::GameObject*)>;

    // `setName` is how warnings name the set.
    explicit ResourceSet(std::string setName = "ResourceSet");
    virtual ~ResourceSet() = default;
    ResourceSet(const ResourceSet&) = delete;
    ResourceSet& operator=(const ResourceSet&) = delete;

    std::vector<InstranceInfo> instanceList;
    std::unordered_map<std::string, std::shared_ptr<ResourceInfo>> resources;
    bool hasDestroy = false;
    bool hasClear = false;
    std::string setName;

    bool HasDestroy() const { return hasDestroy; }

    std::shared_ptr<engine::Asset> AddResource(const std::string& path);
    std::shared_ptr<ResourceInfo> AddResourceAsync(const std::string& path, OnLoadResEnd onEnd = {});
    void DeleteResource(const std::string& path);

    engine::GameObject* AddGameInstance(const std::string& path);
    engine::GameObject* AddGameInstance(const std::string& path, engine::Vector3 position, engine::Vector3 rotation);
    engine::GameObject* AddGameInstanceAsSubObject(const std::string& path, engine::GameObject* parent);
    // The instance arrives through `onEnd` once the template has loaded (at once when it is cached).
    void AddGameInstanceAsync(const std::string& path, OnObjectLoadEnd onEnd);
    void AddGameInstanceAsync(const std::string& path, engine::Vector3 position, engine::Vector3 rotation,
                              OnObjectLoadEnd onEnd);
    bool DeleteInstance(engine::GameObject* instance, bool immediate = false);

    void ClearAllInstanceAndResource();
    void Destroy();

private:
    engine::GameObject* AddInstance(const std::string& path, const engine::Vector3* position,
                                    const engine::Vector3* rotation);
    void AddInstanceAsync(const std::string& path, bool placed, engine::Vector3 position, engine::Vector3 rotation,
                          OnObjectLoadEnd onEnd);
    engine::GameObject* Instantiate(const std::shared_ptr<BaseLoadInfo>& info, const engine::Vector3* position,
                                    const engine::Vector3* rotation);
    // Destroyed while an asynchronous instance was pending: the callback checks this token.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
