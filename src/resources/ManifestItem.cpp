/*
 * Converts one manifest entry from and to JSON, checking member types on the way in but not
 * whether Type is a known kind.
 */
#include "resources/ManifestItem.h"

namespace game {

// Depend is appended to, so `out` must start fresh, and after a false return it may be half
// filled; Parse passes a new item each time and drops it on failure.
bool ManifestItem::FromJson(const nlohmann::json& j, ManifestItem& out) {
    if (!j.is_object()) return false;
    auto text = [&](const char* key, std::string& field) {
        auto it = j.find(key);
        // A missing or null member is accepted and leaves the field as it was.
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        field = it->get<std::string>();
        return true;
    };
    if (!text("Name", out.Name) || !text("Hash", out.Hash) || !text("Package", out.Package)) return false;
    if (auto it = j.find("Type"); it != j.end() && !it->is_null()) {
        if (!it->is_number_integer()) return false;
        out.Type = it->get<int>();
    }
    if (auto it = j.find("Depend"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) return false;
        for (const auto& d : *it) {
            if (!d.is_string()) return false;
            out.Depend.push_back(d.get<std::string>());
        }
    }
    return true;
}

nlohmann::ordered_json ManifestItem::ToJson() const {
    // The ordered type writes members in the order set here.
    nlohmann::ordered_json j;
    j["Name"] = Name;
    j["Hash"] = Hash;
    j["Package"] = Package;
    j["Type"] = Type;
    j["Depend"] = Depend;
    return j;
}

}  // namespace game
