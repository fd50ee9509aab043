#include "ui/windows/PauseUI.h"

#include "engine/render/Button.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

void PauseUI::Awake() {
    if (auto* b = backBtn.get()) b->onClick.AddListener([this] { OnBackClick(); });
}

void PauseUI::OnBackClick() {
    // A second press before the scene goes must not load the menu twice.
    if (left_) return;
    left_ = true;
    Close();
    UiServices::Get().EnterGame();
}

void PauseUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "backBtn", r, backBtn);
}

}  // namespace game
