#pragma once
#include "app/InnerMonoSingleton.h"
#include "app/Subscribers.h"

namespace game {

// Relays the application's focus and pause changes to whoever subscribed (the battle, the banner view).
class ApplicationStateChecker : public InnerMonoSingleton<ApplicationStateChecker> {
public:
    bool isFocus() const { return isFocus_; }
    bool isPause() const { return isPause_; }
    Subscribers<bool> funcOnAppFocusChange;
    Subscribers<bool> funcOnAppPauseChange;

    void InitSingleton() override;

protected:
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;

private:
    bool isFocus_ = true;
    bool isPause_ = false;
};

}  // namespace game
