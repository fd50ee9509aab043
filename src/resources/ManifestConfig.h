#pragma once
// The package manifest in memory: every entry by its logical name and by its package hash.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/ManifestItem.h"

namespace game {

class ManifestConfig {
public:
    // When two entries share a key the later one in the file wins.
    std::unordered_map<std::string, std::shared_ptr<ManifestItem>> Manifest_NameKey;
    std::unordered_map<std::string, std::shared_ptr<ManifestItem>> Manifest_HashKey;

    // Reads "Config.json" text: a JSON array of entries. Null, with an error line naming `source`,
    // when the text is not such an array.
    static std::shared_ptr<ManifestConfig> Parse(const std::string& text, const std::string& source);

    // The item's Depend list followed by its own Hash; empty (and an error line) for an unknown name.
    std::vector<std::string> GetDirectDependenciesByName(const std::string& name) const;
    std::vector<std::string> GetDirectDependenciesByHash(const std::string& hash) const;
    std::shared_ptr<ManifestItem> GetManifestItemByName(const std::string& name) const;
    std::shared_ptr<ManifestItem> GetManifestItemByHash(const std::string& hash) const;
    std::vector<std::shared_ptr<ManifestItem>> GetAllManifestItem() const;
    // Every name key and every dependency hash, without repeats.
    std::vector<std::string> GetAllAssetBundles() const;
    std::string ToString() const;

    // Building a manifest (tools): see ConvertName.
    void AddItem(const std::string& name, const std::string& hash, const std::vector<std::string>& dependencies,
                 int type, const std::string& package);
    void AddItem(std::shared_ptr<ManifestItem> item);
    // "Assets/Resource/Runtime/Icon/a.png" gives "Icon/a": the prefix and the lower-case extension go.
    static std::string ConvertName(const std::string& name);

private:
    void Store(const std::shared_ptr<ManifestItem>& item);
    std::vector<std::shared_ptr<ManifestItem>> items_;  // in file order, for listing and writing back
};

}  // namespace game
