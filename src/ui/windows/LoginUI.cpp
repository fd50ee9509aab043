#include "ui/windows/LoginUI.h"

#include <algorithm>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void LoginUI::SetProcess(int cur, int total) {
    // Done equal to total ends the check, 0 of 0 included: a one-file update reports (0, 1) and
    // then (0, 0), and the bar must show it complete.
    const float fraction = total > 0 ? static_cast<float>(cur) / static_cast<float>(total) : (cur >= total ? 1.0f : 0.0f);
    targetProcess = std::clamp(fraction, 0.0f, 1.0f);
}

void LoginUI::OnUpdate() {
    if (targetProcess - curProcess > 0.01f) {
        curProcess = curProcess + (targetProcess - curProcess) * 0.1f;
        if (auto* img = processImg.get()) img->SetFillAmount(curProcess);
        if (auto* txt = processTxt.get()) txt->SetText(FormatPercent(curProcess));
    }
}

void LoginUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "processImg", r, processImg);
    refs::Read(s, "processTxt", r, processTxt);
}

}  // namespace game
