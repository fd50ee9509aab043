#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/input/EventSystem.h"

namespace game {

// Plays a sound once whenever the chosen pointer event reaches its object.
class SoundEffectUIItem : public engine::Component {
public:
    std::string soundEffectName;
    engine::EventTriggerType triggerType = engine::EventTriggerType::PointerClick;

    // Template form: the event's name ("PointerDown") or its number.
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
};

}  // namespace game
