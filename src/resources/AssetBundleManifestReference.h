#pragma once
// Reads the package manifest "Config.json" on a later frame and tells its owner once it is ready.
#include <functional>
#include <memory>
#include <string>

#include "resources/ManifestConfig.h"

namespace game {

class AssetBundleManifestReference : public std::enable_shared_from_this<AssetBundleManifestReference> {
public:
    std::shared_ptr<ManifestConfig> Manifest;
    std::function<void()> OnLoaded;

    // Starts reading `path`; the result arrives in a routine that resumes on later frames.
    static std::shared_ptr<AssetBundleManifestReference> Create(const std::string& path, std::function<void()> onLoaded);

    const std::string& path() const { return path_; }
    bool IsLoaded() const { return Manifest != nullptr; }
    // The read itself (the routine calls it on a later frame).
    void ReadNow();

private:
    std::string path_;
};

}  // namespace game
