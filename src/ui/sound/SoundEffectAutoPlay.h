#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// Plays a sound once when its object starts, after `delay` seconds when that is above 0.
class SoundEffectAutoPlay : public engine::Component {
public:
    std::string soundEffectName;
    float delay = 0;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
};

}  // namespace game
