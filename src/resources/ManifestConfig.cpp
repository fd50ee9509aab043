/*
 * Keeps package entries in two maps, by name and by hash, beside a list that holds their order.
 * Parse and both AddItem overloads put entries in through Store, so the maps and the list change
 * together. The lookups hand out the stored objects themselves, not copies, so changing the Name
 * or Hash of one leaves it filed under its old key.
 */
#include "resources/ManifestConfig.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "engine/core/Log.h"

namespace game {
namespace {

const std::string RUNTIME_PREFIX = "Assets/Resource/Runtime/";

void ReplaceAll(std::string& s, const std::string& what) {
    // An empty pattern is found at every position and erases nothing, so the loop would never end;
    // ConvertName passes one when a name has no extension.
    if (what.empty()) return;
    for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos)) s.erase(pos, what.size());
}

std::string Extension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" has no extension, and neither
    // has a name ending in a dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return {};
    return path.substr(dot);
}

}  // namespace

std::shared_ptr<ManifestConfig> ManifestConfig::Parse(const std::string& text, const std::string& source) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        engine::Log::Error("manifest is not a JSON array: " + source);
        return nullptr;
    }
    auto config = std::make_shared<ManifestConfig>();
    size_t index = 0;
    for (const auto& entry : doc) {
        auto item = std::make_shared<ManifestItem>();
        // One malformed entry rejects the whole manifest, so a caller never gets a partly filled
        // one.
        if (!ManifestItem::FromJson(entry, *item)) {
            engine::Log::Error("manifest entry " + std::to_string(index) + " is malformed: " + source);
            return nullptr;
        }
        config->Store(item);
        ++index;
    }
    return config;
}

void ManifestConfig::Store(const std::shared_ptr<ManifestItem>& item) {
    if (auto old = Manifest_NameKey.find(item->Name); old != Manifest_NameKey.end()) {
        // The replaced entry leaves the list too, which keeps one entry per name there; the new
        // one goes to the end, not into the old place.
        auto pos = std::find(items_.begin(), items_.end(), old->second);
        if (pos != items_.end()) items_.erase(pos);
    }
    Manifest_NameKey[item->Name] = item;
    Manifest_HashKey[item->Hash] = item;
    items_.push_back(item);
}

std::vector<std::string> ManifestConfig::GetDirectDependenciesByName(const std::string& name) const {
    auto item = GetManifestItemByName(name);
    if (!item) {
        engine::Log::Error("【config】不存在资源:" + name);
        return {};
    }
    std::vector<std::string> out = item->Depend;
    // Its own package goes last, after those it needs. Only the item's own Depend list is used;
    // the dependencies' lists are not followed.
    out.push_back(item->Hash);
    return out;
}

std::vector<std::string> ManifestConfig::GetDirectDependenciesByHash(const std::string& hash) const {
    auto item = GetManifestItemByHash(hash);
    if (!item) {
        engine::Log::Error("【config】不存在资源:" + hash);
        return {};
    }
    std::vector<std::string> out = item->Depend;
    out.push_back(item->Hash);
    return out;
}

std::shared_ptr<ManifestItem> ManifestConfig::GetManifestItemByName(const std::string& name) const {
    // An entry read without a Name is stored under the empty key, but is never found by it.
    if (name.empty()) return nullptr;
    auto it = Manifest_NameKey.find(name);
    return it == Manifest_NameKey.end() ? nullptr : it->second;
}

std::shared_ptr<ManifestItem> ManifestConfig::GetManifestItemByHash(const std::string& hash) const {
    if (hash.empty()) return nullptr;
    auto it = Manifest_HashKey.find(hash);
    return it == Manifest_HashKey.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<ManifestItem>> ManifestConfig::GetAllManifestItem() const { return items_; }

std::vector<std::string> ManifestConfig::GetAllAssetBundles() const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    auto add = [&](const std::string& s) {
        // The set only filters repeats; the vector keeps the order of first appearance.
        if (seen.insert(s).second) out.push_back(s);
    };
    for (const auto& item : items_) {
        add(item->Name);
        for (const auto& d : item->Depend) add(d);
    }
    return out;
}

std::string ManifestConfig::ToString() const {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const auto& item : items_) arr.push_back(item->ToJson());
    return arr.dump();
}

std::string ManifestConfig::ConvertName(const std::string& name) {
    // Names outside the runtime folder pass unchanged, extension included.
    if (name.rfind(RUNTIME_PREFIX, 0) != 0) return name;
    std::string ext = Extension(name);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string out = name;
    ReplaceAll(out, RUNTIME_PREFIX);
    ReplaceAll(out, ext);
    return out;
}

void ManifestConfig::AddItem(const std::string& name, const std::string& hash, const std::vector<std::string>& dependencies,
                             int type, const std::string& package) {
    auto item = std::make_shared<ManifestItem>();
    item->Name = ConvertName(name);
    item->Hash = hash;
    item->Depend = dependencies;
    item->Type = type;
    item->Package = package;
    if (auto existing = GetManifestItemByName(item->Name)) {
        // A name already taken by another hash gets "_r", so both stay listed: a second "Icon/a"
        // becomes "Icon/a_r". With the same hash, the entry with fewer dependencies loses: 2
        // against a stored 3 is dropped, while 3 against 3 replaces it.
        if (existing->Hash != hash) {
            engine::Log::Error("有重名：" + item->Name + ",如无显式BResource.Load加载则无视,隐式会自动根据hash算依赖!");
            item->Name += "_r";
        } else if (dependencies.size() < existing->Depend.size()) {
            return;
        }
    }
    Store(item);
}

void ManifestConfig::AddItem(std::shared_ptr<ManifestItem> item) {
    // Here the name is taken as it is, and the hashes are not compared: a clash is settled by the
    // dependency count alone.
    if (!item) return;
    if (auto existing = GetManifestItemByName(item->Name))
        if (item->Depend.size() < existing->Depend.size()) return;
    Store(item);
}

}  // namespace game
