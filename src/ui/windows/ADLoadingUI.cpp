/*
 * Keeps the player waiting behind a window whose way out appears only after a countdown or a
 * warning. OnOpen hides the way out and starts the countdown; CloseClock stops it without showing
 * the button, ShowWarning stops it and shows the button.
 */
#include "ui/windows/ADLoadingUI.h"

#include "engine/core/GameObject.h"
#include "engine/render/Button.h"
#include "ui/windows/UiRefs.h"

namespace game {

void ADLoadingUI::Awake() {
    if (auto* b = closeBtn.get()) b->onClick.AddListener([this] { OnButtonClick(); });
}

void ADLoadingUI::OnOpen(const UIParam& parameter) {
    if (const UIAction* action = std::any_cast<UIAction>(&parameter)) doOnFinish = *action;
    refs::SetActive(closeRoot, false);
    // A countdown left from an earlier opening would otherwise show the button too early.
    CloseClock();
    if (duration <= 0) {
        refs::SetActive(closeRoot, true);
        return;
    }
    clockId_ = StartCoroutine(Countdown(duration));
}

engine::Routine ADLoadingUI::Countdown(int seconds) {
    while (seconds > 0) {
        co_await engine::WaitForSeconds(1.0f);
        --seconds;
    }
    // The routine is about to end, so its id is cleared and CloseClock has nothing to stop.
    clockId_ = 0;
    refs::SetActive(closeRoot, true);
}

void ADLoadingUI::CloseClock() {
    if (clockId_ != 0) StopCoroutine(clockId_);
    clockId_ = 0;
}

void ADLoadingUI::ShowWarning() {
    CloseClock();
    refs::SetActive(closeRoot, true);
}

void ADLoadingUI::OnButtonClick() {
    if (doOnFinish) doOnFinish();
    Close();
}

void ADLoadingUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    settings::Read(s, "duration", duration);
    refs::Read(s, "closeRoot", r, closeRoot);
    refs::Read(s, "closeBtn", r, closeBtn);
}

}  // namespace game
