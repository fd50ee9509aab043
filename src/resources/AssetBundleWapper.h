#pragma once
// One open package and the cache from requested asset names to its entry paths.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/AssetBundle.h"

namespace game {

class AssetBundleWapper {
public:
    explicit AssetBundleWapper(std::shared_ptr<engine::AssetBundle> bundle) : assetBundle(std::move(bundle)) {}

    std::shared_ptr<engine::AssetBundle> assetBundle;
    // Requested name to full entry path; an empty value remembers that nothing matched.
    std::unordered_map<std::string, std::string> assetNameMap;
    int counter = 0;

    void Use() { ++counter; }
    // A package with a single entry answers it for any name; otherwise the first entry whose path
    // contains the lower-case name followed by "." ("Icon/Song" finds "icon/song.png").
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& name);
    // The last entry of the package read as a sprite atlas, and its sprite named by the last part of
    // `name`.
    std::shared_ptr<engine::Sprite> LoadTextureFormAtlas(const std::string& name);
};

}  // namespace game
