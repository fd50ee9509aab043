#pragma once
// The card over a paused battle: "Paused", how to go on (press the glowing head tile) and a button
// back to the song list. The battle's play mode opens it when a run pauses and closes it when the
// run goes on; the card itself only leads away. The back key does what its button does.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
}

namespace game {

class PauseUI : public UIObject {
public:
    engine::Ref<engine::Button> backBtn;

    // The button: leave the battle for the song list (the run is not stored).
    void OnBackClick();
    void KeyClose() override { OnBackClick(); }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    bool left_ = false;
};

}  // namespace game
