#pragma once
// The package loader's interface, as the facade BResources sees it.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "resources/AssetBundleWapper.h"

namespace game {

class ISongPreload;

class IResMgr {
public:
    using BundleMap = std::unordered_map<std::string, std::shared_ptr<AssetBundleWapper>>;

    virtual ~IResMgr() = default;
    virtual BundleMap& assetbundleMap() = 0;
    // The asset of that logical name, whatever its kind; Load<T> keeps it only when it is a T.
    virtual std::shared_ptr<engine::Asset> LoadObject(const std::string& path) = 0;
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        auto a = LoadObject(path);
        return a ? a->As<T>() : nullptr;
    }
    // Loads now and answers on the next frame (the callback gets null when nothing was found).
    virtual void AsyncLoad(const std::string& path, std::function<void(std::shared_ptr<engine::Asset>)> callback) = 0;
    // Starts reading, on a worker thread, the packages the asset needs that are not open yet (they
    // join the open ones when the answer's Poll says Ready); null when none is missing.
    virtual std::shared_ptr<ISongPreload> Prefetch(const std::string& path) { return nullptr; }
    // "Art/" + package key for each package the asset needs, its own last.
    virtual std::vector<std::string> GetDependentBundlesLocalPath(const std::string& name) = 0;
};

}  // namespace game
