/*
 * Shows loading progress as a bar and a percentage. SetProcess stores just the target; OnUpdate
 * then closes a tenth of the remaining gap per call, so a jump from 0 to 0.5 first shows 0.05.
 */
#include "ui/LoginUI.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/UiRefs.h"

namespace game {

void LoginUI::SetProcess(int cur, int total) {
    float fraction = static_cast<float>(cur) / static_cast<float>(total);
    // Nothing of nothing done (0 / 0) is no progress, not a broken bar.
    if (std::isnan(fraction)) fraction = 0;
    // A positive count over a total of 0 gives infinity, which the clamp turns into a full bar.
    targetProcess = std::clamp(fraction, 0.0f, 1.0f);
}

void LoginUI::OnUpdate() {
    // The bar moves forward only: a target below the shown value changes nothing, and movement
    // stops once the gap is 0.01 or less.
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
