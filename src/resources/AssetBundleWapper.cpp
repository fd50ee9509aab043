/*
 * Maps a requested name to an entry of one open package, either by path through `assetNameMap` or
 * as a sprite of the package's atlas.
 */
#include "resources/AssetBundleWapper.h"

#include <algorithm>
#include <cctype>

namespace game {

std::shared_ptr<engine::Asset> AssetBundleWapper::LoadAsset(const std::string& name) {
    if (!assetBundle) return nullptr;
    std::string path;
    if (auto it = assetNameMap.find(name); it != assetNameMap.end()) {
        path = it->second;
    } else {
        const auto& entries = assetBundle->GetAllAssetNames();
        if (entries.size() == 1) {
            path = entries.front();
        } else {
            // Only the request is lowered, so an entry path with capitals in the matching part is
            // not found. The added dot keeps "Icon/Song" from matching "icon/songs.png".
            std::string wanted = name;
            std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
            wanted += ".";
            for (const auto& e : entries)
                if (e.find(wanted) != std::string::npos) {
                    path = e;
                    break;
                }
        }
        // Misses are stored too, as an empty path, so the entries are not scanned again for that
        // name.
        assetNameMap[name] = path;
    }
    if (path.empty()) return nullptr;
    return assetBundle->LoadAsset(path);
}

std::shared_ptr<engine::Sprite> AssetBundleWapper::LoadTextureFormAtlas(const std::string& name) {
    if (!assetBundle || assetBundle->GetAllAssetNames().empty()) return nullptr;
    auto atlas = assetBundle->LoadAsset<engine::SpriteAtlas>(assetBundle->GetAllAssetNames().back());
    if (!atlas) return nullptr;
    // "UI/Icons/Star" asks the atlas for "Star".
    auto slash = name.find_last_of('/');
    return atlas->GetSprite(slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace game
