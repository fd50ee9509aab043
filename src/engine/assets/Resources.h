#pragma once
// The built-in resource store: files under Paths::resourcesPath() (content/Resources), addressed by
// their path without extension ("Prefab/UI/SongUI" is Prefab/UI/SongUI.json). Loaded assets stay
// cached until UnloadUnusedAssets; while anyone holds a
// loaded asset, or the template, texture or clip inside it, loading its path again gives the same
// object; UnloadUnusedAssets forgets the assets nobody else holds.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/Asset.h"

namespace engine {

// An asynchronous load: done in a later frame than the one that asked for it.
class ResourceRequest {
public:
    explicit ResourceRequest(std::string path);
    bool isDone() const;
    float progress() const { return isDone() ? 1.0f : 0.0f; }
    // The loaded asset once done (null when the file could not be decoded).
    std::shared_ptr<Asset> asset() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int askedFrame_;
    mutable bool done_ = false;
    mutable std::shared_ptr<Asset> asset_;
};

class Resources {
public:
    // The asset at `path`, or null when there is none (a file that cannot be decoded logs why).
    static std::shared_ptr<Asset> Load(const std::string& path);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        auto a = Load(path);
        return a ? a->As<T>() : nullptr;
    }
    // A request that finishes on a later frame; null when no file exists for the path.
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path);
    // The file a path resolves to, or empty (paths that would leave the folder resolve to nothing).
    static std::string FileFor(const std::string& path);
    // Forgets every asset nobody holds any more.
    static void UnloadUnusedAssets();
    // Forgets the whole cache (tests switch content folders).
    static void ClearCache();

    // True for a relative path that stays inside its folder: not empty, no leading "/", no "\\",
    // no ".." part and no empty part. Package entries and manifest keys use the same rule.
    static bool IsSafeRelativePath(const std::string& path);
};

}  // namespace engine
