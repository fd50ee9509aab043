#pragma once
// The window shown while a rewarded video is requested. After `duration` seconds without news (or
// at once when the advert service says no video is ready) it shows a give-up button.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class ADLoadingUI : public UIObject {
public:
    int duration = 5;
    engine::Ref<engine::GameObject> closeRoot;
    engine::Ref<engine::Button> closeBtn;
    UIAction doOnFinish;

    void OnOpen(const UIParam& parameter) override;
    // The video opened: no give-up button any more.
    void CloseClock();
    // No video: the give-up button at once.
    void ShowWarning();
    // The give-up button.
    void OnButtonClick();
    bool ClockRunning() const { return clockId_ != 0; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    engine::Routine Countdown(int seconds);
    engine::RoutineId clockId_ = 0;
};

}  // namespace game
