#pragma once
// Sits on a song's template ("Music/Music_{name}"): reads the song's timing file and audio clip when
// the template is instantiated, gives the clip to the object's audio source, and registers the timing
// data with the MusicTimingRegistry while the instance lives.
// Template settings: {"id": "Name", "timing": "Music/Name.timing", "clip": "Music/Name"} (asset
// names, found in the song's package first).
#include <memory>
#include <string>

#include "battle/MusicTimingData.h"
#include "engine/core/Component.h"

namespace game {

class MusicTimingBinder : public engine::Component {
public:
    std::string id;
    std::shared_ptr<const MusicTimingData> timingData;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool registered = false;
};

}  // namespace game
