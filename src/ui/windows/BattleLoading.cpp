#include "ui/windows/BattleLoading.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void BattleLoading::OnOpen(const UIParam& parameter) {
    if (const UIAction* action = std::any_cast<UIAction>(&parameter)) onLoaded = *action;
}

void BattleLoading::OnUpdate() {
    if (timer >= duration) {
        if (onLoaded) {
            UIAction action = std::move(onLoaded);
            onLoaded = nullptr;
            action();
        }
        return;
    }
    timer += engine::Time::deltaTime();
    float fraction = std::clamp(timer / duration, 0.0f, 1.0f);
    if (auto* img = loadImg.get()) img->SetFillAmount(fraction);
    if (auto* txt = percentTxt.get()) txt->SetText(FormatPercent(fraction));
}

void BattleLoading::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    settings::Read(s, "duration", duration);
    refs::Read(s, "loadImg", r, loadImg);
    refs::Read(s, "percentTxt", r, percentTxt);
}

}  // namespace game
