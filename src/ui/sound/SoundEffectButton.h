#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// Plays a sound once whenever the button on the same object is clicked.
class SoundEffectButton : public engine::Component {
public:
    std::string soundEffectName;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
};

}  // namespace game
