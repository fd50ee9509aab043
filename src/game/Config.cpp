/*
 * Fills the game's configuration from two sources: deployment settings read by key, and a JSON
 * object of saved fields. Both write the same fields, so whichever runs later wins where it
 * supplies a value.
 */
#include "game/Config.h"

#include "engine/core/Log.h"
#include "engine/sdk/AndroidSettings.h"

namespace game {
namespace {
// Accepts a name or its digit, so "Persistent" and "1" mean the same; matching is case-sensitive.
// Unknown text returns false and leaves out untouched.
bool ParseArtRoot(const std::string& text, AssetLoadPath& out) {
    if (text == "Editor" || text == "0") out = AssetLoadPath::Editor;
    else if (text == "Persistent" || text == "1") out = AssetLoadPath::Persistent;
    else if (text == "StreamingAsset" || text == "2") out = AssetLoadPath::StreamingAsset;
    else return false;
    return true;
}
}  // namespace

void Config::ReadDeploymentSettings() {
    std::string root = engine::AndroidSettings::GetString("ART_ROOT");
    // An empty setting is skipped without a warning.
    if (!root.empty() && !ParseArtRoot(root, ArtRoot))
        engine::Log::Warning("Config: unknown ART_ROOT \"" + root + "\", keeping Persistent");
    CustomArtRoot = engine::AndroidSettings::GetString("CUSTOM_ART_ROOT");
    FileServerUrl = engine::AndroidSettings::GetString("FILE_SERVER_URL");
}

// A key that is absent or has the wrong type leaves its field as it was, and an unknown ArtRoot
// string does so without a warning.
void Config::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    if (auto it = s.find("ArtRoot"); it != s.end()) {
        if (it->is_number_integer()) ArtRoot = static_cast<AssetLoadPath>(it->get<int>());
        else if (it->is_string()) ParseArtRoot(it->get<std::string>(), ArtRoot);
    }
    if (auto it = s.find("CustomArtRoot"); it != s.end() && it->is_string()) CustomArtRoot = it->get<std::string>();
    if (auto it = s.find("FileServerUrl"); it != s.end() && it->is_string()) FileServerUrl = it->get<std::string>();
}

}  // namespace game
