#pragma once
// The start-up settings on the root's object: where resources are loaded from and the file server.
// The values come from the deployment's settings ("ART_ROOT", "CUSTOM_ART_ROOT", "FILE_SERVER_URL" in
// the streaming assets' settings.json) or from a template.
#include <string>

#include "engine/core/Component.h"

namespace game {

enum class AssetLoadPath : int { Editor = 0, Persistent = 1, StreamingAsset = 2 };

class Config : public engine::Component {
public:
    AssetLoadPath ArtRoot = AssetLoadPath::Persistent;
    std::string CustomArtRoot;
    // Empty: no file server; the version check then fails at once and the game starts with what it has.
    std::string FileServerUrl;

    // Reads the deployment's settings; unknown ART_ROOT texts keep the default and are logged.
    void ReadDeploymentSettings();
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
