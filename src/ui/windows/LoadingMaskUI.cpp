/*
 * Shows the string passed on opening as the mask's text; without one, or with an empty one, the
 * text already there stays.
 */
#include "ui/windows/LoadingMaskUI.h"

#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void LoadingMaskUI::OnOpen(const UIParam& parameter) {
    const std::string* text = std::any_cast<std::string>(&parameter);
    if (text && !text->empty())
        if (auto* t = tipTxt.get()) t->SetText(*text);
}

void LoadingMaskUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "tipTxt", r, tipTxt);
}

}  // namespace game
