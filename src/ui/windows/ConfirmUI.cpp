/*
 * Fills a question window from the data it is opened with and keeps the confirm action until the
 * action button is clicked. The keep button closes without touching that action.
 */
#include "ui/windows/ConfirmUI.h"

#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void ConfirmUI::Awake() {
    if (auto* b = actionBtn.get()) b->onClick.AddListener([this] { OnActionClick(); });
    if (auto* b = keepBtn.get()) b->onClick.AddListener([this] { Close(); });
}

void ConfirmUI::OnOpen(const UIParam& parameter) {
    // A parameter of another type casts to null, and the texts and the action stay as they were.
    if (const DataClass* data = std::any_cast<DataClass>(&parameter)) {
        if (auto* t = questionTxt.get()) t->SetText(data->text);
        if (auto* t = actionTxt.get(); t && !data->actionLabel.empty()) t->SetText(data->actionLabel);
        onConfirm_ = data->onConfirm;
    }
}

void ConfirmUI::OnActionClick() {
    // Taken first and closed first: the action may rebuild the window behind this one, and it runs once.
    auto action = std::move(onConfirm_);
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly; a second
    // click then finds nothing to run.
    onConfirm_ = nullptr;
    Close();
    if (action) action();
}

void ConfirmUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "questionTxt", r, questionTxt);
    refs::Read(s, "actionTxt", r, actionTxt);
    refs::Read(s, "actionBtn", r, actionBtn);
    refs::Read(s, "keepBtn", r, keepBtn);
}

}  // namespace game
