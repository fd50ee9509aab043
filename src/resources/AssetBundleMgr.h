#pragma once
// The package loader: finds an asset through the manifest, opens first every package it depends on
// (each once, from the writable art folder when the file is there, else from the shipped one), and
// looks the asset up in its own package.
#include <functional>
#include <memory>
#include <string>

#include "resources/AssetBundleManifestReference.h"
#include "resources/IResMgr.h"

namespace game {

class AssetBundleMgr : public IResMgr, public std::enable_shared_from_this<AssetBundleMgr> {
public:
    // `root` is the writable folder; `onLoaded` runs once the manifest has been read.
    AssetBundleMgr(const std::string& root, std::function<void()> onLoaded);

    std::string artRootPath;     // <root>/<platform>/Art
    std::string secArtRootPath;  // <shipped data>/<platform>/Art
    std::shared_ptr<AssetBundleManifestReference> config;
    BundleMap bundles;

    BundleMap& assetbundleMap() override { return bundles; }
    std::shared_ptr<engine::Asset> LoadObject(const std::string& name) override;
    void AsyncLoad(const std::string& path, std::function<void(std::shared_ptr<engine::Asset>)> callback) override;
    std::vector<std::string> GetDependentBundlesLocalPath(const std::string& name) override;
    std::shared_ptr<ISongPreload> Prefetch(const std::string& name) override;
    // A package read ahead joins the open ones (unless one is open under its key already), every
    // asset decoded as LoadObject decodes a package it opens.
    void AdoptPackage(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle);

    // The writable file when it exists, else the shipped one.
    std::string FindAsset(const std::string& file) const;
    std::shared_ptr<ManifestConfig> Manifest() const { return config ? config->Manifest : nullptr; }

private:
    // The key a package is opened and registered under: the hash, or the item's Package.
    std::string PackageKey(const std::string& hash) const;
    void AddAssetBundle(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle);
};

}  // namespace game
