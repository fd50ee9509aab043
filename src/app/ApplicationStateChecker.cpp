/*
 * Records each focus or pause change, then notifies subscribers.
 */
#include "app/ApplicationStateChecker.h"

namespace game {

void ApplicationStateChecker::InitSingleton() { gameObject()->DontDestroyOnLoad(); }

void ApplicationStateChecker::OnApplicationFocus(bool focus) {
    // Set before Invoke, so a subscriber that calls isFocus() already reads the new value.
    isFocus_ = focus;
    funcOnAppFocusChange.Invoke(focus);
}

void ApplicationStateChecker::OnApplicationPause(bool pause) {
    isPause_ = pause;
    funcOnAppPauseChange.Invoke(pause);
}

}  // namespace game
