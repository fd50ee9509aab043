/*
 * Turns a download fraction into a bar fill and a percent text, both from the same cleaned value
 * so that they agree.
 */
#include "ui/windows/ResLoadingUI.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void ResLoadingUI::SetProcess(float fraction) {
    // Must come before the clamp, which would pass NaN through; 1.2 becomes 1 and -0.1 becomes 0.
    if (std::isnan(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (auto* img = loadImg.get()) img->SetFillAmount(fraction);
    if (auto* txt = percentTxt.get()) txt->SetText(FormatPercent(fraction));
}

void ResLoadingUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "loadImg", r, loadImg);
    refs::Read(s, "percentTxt", r, percentTxt);
}

}  // namespace game
