#include "ui/windows/WarningUI.h"

#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void WarningUI::Awake() {
    if (auto* b = closeBtn.get()) b->onClick.AddListener([this] { OnCloseClick(); });
}

void WarningUI::OnOpen(const UIParam& parameter) {
    if (const DataClass* data = std::any_cast<DataClass>(&parameter)) {
        if (auto* t = warningTxt.get()) t->SetText(data->text);
        funcOnClose = data->funcOnClose;
    }
}

void WarningUI::OnCloseClick() {
    // Taken first: the action may leave the scene, and it must run once however often it is pressed.
    auto action = std::move(funcOnClose);
    funcOnClose = nullptr;
    if (action) action();
    Close();
}

void WarningUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "warningTxt", r, warningTxt);
    refs::Read(s, "closeBtn", r, closeBtn);
}

}  // namespace game
