#pragma once
// One entry of the package manifest "Config.json".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

class ManifestItem {
public:
    // Only SpriteAtlas changes how an asset is loaded; the others name the kind for tools and people.
    enum class AssetTypeEnum : int { Prefab = 0, Texture = 1, AudioClip = 2, TextAsset = 3, SpriteAtlas = 4 };

    std::string Name;     // logical name: the asset's path without extension, e.g. "Icon/TwinkleStar"
    std::string Hash;     // the package file holding it (a content hash)
    std::string Package;  // empty, or the Hash of the entry whose package file actually holds it
    int Type = 0;         // an AssetTypeEnum value
    std::vector<std::string> Depend;  // hashes of the packages it needs, in loading order

    // Reads one JSON object; false when a member has the wrong type (missing members stay empty).
    static bool FromJson(const nlohmann::json& j, ManifestItem& out);
    nlohmann::ordered_json ToJson() const;
};

}  // namespace game
