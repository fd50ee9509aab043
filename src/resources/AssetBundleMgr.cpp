/*
 * Turns a logical asset name into a loaded asset: the manifest lists the package hashes the name
 * needs, PackageKey maps each to a key, and the packages are opened into `bundles` before the
 * asset is looked up in its own one. The constructor starts the manifest read; until that has
 * finished, loads give null and dependency queries an empty list. Prefetch and AdoptPackage are a
 * second way into the same map, so a package read ahead is found open by a later LoadObject.
 */
#include "resources/AssetBundleMgr.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/system/Paths.h"
#include "resources/PackagePrefetch.h"
#include "resources/PlatformName.h"
#include "resources/RoutineHost.h"

namespace game {
namespace {

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Both parameters are taken by value because the coroutine outlives the call that starts it;
// references would dangle once it resumes.
engine::Routine AnswerNextFrame(std::shared_ptr<engine::Asset> asset,
                                std::function<void(std::shared_ptr<engine::Asset>)> callback) {
    co_await engine::NextFrame();
    callback(asset);
}

}  // namespace

AssetBundleMgr::AssetBundleMgr(const std::string& root, std::function<void()> onLoaded) {
    artRootPath = Slashes(root + "/" + PlatformName() + "/Art");
    secArtRootPath = Slashes(engine::Paths::streamingAssetsPath() + "/" + PlatformName() + "/Art");
    std::string manifestPath = FindAsset("Config.json");
    engine::Log::Info("Art加载路径:" + manifestPath);
    config = AssetBundleManifestReference::Create(manifestPath, std::move(onLoaded));
}

std::string AssetBundleMgr::FindAsset(const std::string& file) const {
    std::string writable = artRootPath + "/" + file;
    // With the error code `exists` does not throw, and a failed check counts as absent. The
    // shipped path is returned without a check, so opening it can still fail.
    std::error_code ec;
    if (std::filesystem::exists(writable, ec)) return writable;
    return secArtRootPath + "/" + file;
}

// An item with hash "a1" and Package "p7" gives "p7"; without a Package, an item or a manifest the
// hash itself is the key.
std::string AssetBundleMgr::PackageKey(const std::string& hash) const {
    auto manifest = Manifest();
    auto item = manifest ? manifest->GetManifestItemByHash(hash) : nullptr;
    if (item && !item->Package.empty()) return item->Package;
    return hash;
}

void AssetBundleMgr::AddAssetBundle(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle) {
    // Indexing inserts an empty wrapper for a new key, which is filled here, so the counter is 1
    // after the first add. For a key already present only the counter grows and the passed bundle
    // is dropped.
    auto& wrapper = bundles[key];
    if (!wrapper) wrapper = std::make_shared<AssetBundleWapper>(std::move(bundle));
    ++wrapper->counter;
}

std::shared_ptr<engine::Asset> AssetBundleMgr::LoadObject(const std::string& name) {
    auto manifest = Manifest();
    if (!manifest) {
        engine::Log::Warning("manifest not loaded yet, cannot load: " + name);
        return nullptr;
    }
    std::vector<std::string> deps = manifest->GetDirectDependenciesByName(name);
    if (deps.empty()) return nullptr;
    for (const auto& hash : deps) {
        std::string key = PackageKey(hash);
        // Also met within one call: two hashes packed into the same package give one key, so the
        // second finds it open.
        if (auto it = bundles.find(key); it != bundles.end()) {
            it->second->Use();
            continue;
        }
        // Keys become file names: one that would leave the art folders is refused.
        if (!engine::Resources::IsSafeRelativePath(key)) {
            engine::Log::Error("package name leaves the art folder: " + key);
            return nullptr;
        }
        auto bundle = engine::AssetBundle::LoadFromFile(FindAsset(key));
        // Packages opened earlier in this loop stay in the map with their counts.
        if (!bundle) return nullptr;
        bundle->LoadAllAssets();
        AddAssetBundle(key, std::move(bundle));
    }
    // The last hash in the list is taken as the asset's own package; the ones before it only have
    // to be open.
    const std::string& own = deps.back();
    auto item = manifest->GetManifestItemByHash(own);
    if (!item) {
        engine::Log::Error("不存在:" + own);
        return nullptr;
    }
    std::string assetName = item->Name;
    std::string bundleKey = item->Hash;
    int type = item->Type;
    // For a packed item the type comes from the package's own manifest entry when there is one,
    // since that decides whether the name is a sprite inside an atlas or an entry to look up.
    if (!item->Package.empty()) {
        bundleKey = item->Package;
        if (auto holder = manifest->GetManifestItemByHash(item->Package)) {
            bundleKey = holder->Hash;
            type = holder->Type;
        }
    }
    auto it = bundles.find(bundleKey);
    if (it == bundles.end()) {
        engine::Log::Info("资源不存在:" + assetName);
        return nullptr;
    }
    if (type == static_cast<int>(ManifestItem::AssetTypeEnum::SpriteAtlas)) {
        auto sprite = it->second->LoadTextureFormAtlas(assetName);
        return sprite ? std::make_shared<engine::Asset>(assetName, sprite) : nullptr;
    }
    return it->second->LoadAsset(assetName);
}

// The load itself runs here, before the call returns; only the answer waits a frame. A failed load
// is answered with null.
void AssetBundleMgr::AsyncLoad(const std::string& path, std::function<void(std::shared_ptr<engine::Asset>)> callback) {
    auto asset = LoadObject(path);
    if (!callback) return;
    // If the routine is not started, the callback runs at once, so the caller still gets its
    // answer.
    if (!RoutineHost::Start(AnswerNextFrame(asset, callback))) callback(asset);
}

std::shared_ptr<ISongPreload> AssetBundleMgr::Prefetch(const std::string& name) {
    auto manifest = Manifest();
    if (!manifest) return nullptr;
    std::vector<PackagePrefetch::Package> missing;
    for (const auto& hash : manifest->GetDirectDependenciesByName(name)) {
        std::string key = PackageKey(hash);
        if (bundles.count(key)) continue;
        // LoadObject refuses such a key with its own line; nothing is read ahead for it.
        if (!engine::Resources::IsSafeRelativePath(key)) return nullptr;
        // Hashes that share a package must not have it read twice, so a key is listed once.
        bool listed = false;
        for (const auto& p : missing) listed = listed || p.key == key;
        if (!listed) missing.push_back({key, FindAsset(key), nullptr});
    }
    if (missing.empty()) return nullptr;
    // The loader may be gone when the packages are handed over (tests reset it); they are dropped then.
    std::weak_ptr<AssetBundleMgr> self = weak_from_this();
    return std::make_shared<PackagePrefetch>(std::move(missing), [self](const std::string& key, std::shared_ptr<engine::AssetBundle> bundle) {
        if (auto loader = self.lock()) loader->AdoptPackage(key, std::move(bundle));
    });
}

// The key is checked again because LoadObject may have opened the package since Prefetch listed
// it. The counter stays 0, unlike in AddAssetBundle: reading ahead is not a use, and the first
// LoadObject makes it 1.
void AssetBundleMgr::AdoptPackage(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle) {
    if (!bundle || bundles.count(key)) return;
    bundle->Register();
    bundle->LoadAllAssets();
    bundles[key] = std::make_shared<AssetBundleWapper>(std::move(bundle));
}

std::vector<std::string> AssetBundleMgr::GetDependentBundlesLocalPath(const std::string& name) {
    std::vector<std::string> out;
    auto manifest = Manifest();
    if (!manifest) return out;
    // Key "p7" gives "Art/p7", relative to the platform folder. Hashes sharing a package repeat
    // its path.
    for (const auto& hash : manifest->GetDirectDependenciesByName(name)) out.push_back("Art/" + PackageKey(hash));
    return out;
}

}  // namespace game
