/*
 * Draws the progress bar and drives the medal icons along it. OnOpen measures the bar, shrinks it
 * to its minimum, spaces the icons over the remaining length and registers for two published
 * values, which OnClose gives up again. The percent handler then reuses the measured length to
 * size the bar. The revive and restart calls come from outside and switch the icons' relive state
 * and its tween.
 */
#include "ui/windows/BattleUI.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "ui/anim/ScriptAnimBase.h"
#include "ui/anim/TweenBase.h"
#include "ui/windows/UiRefs.h"

namespace game {

void BattleUI::OnOpen(const UIParam&) {
    if (auto* bar = processRect.get()) {
        // The width has to be read before the next line shrinks the bar. A width of 300 with a
        // minimum of 20 leaves a length of 280.
        processBarLength = bar->rect().width - processRectMin;
        bar->SetSizeWithCurrentAnchors(0, processRectMin);
    }
    const size_t n = medalAnims.size();
    for (size_t i = 0; i < n; ++i) {
        engine::Animator* anim = medalAnims[i].get();
        engine::RectTransform* rt = anim ? anim->rectTransform() : nullptr;
        if (!rt) continue;
        // Each icon sits at the end of its equal share. With length 280, minimum 20 and four
        // medals the places are 90, 160, 230 and 300, so the last one marks the full bar.
        float x = processBarLength / static_cast<float>(n) * static_cast<float>(i + 1) + processRectMin;
        rt->anchoredPosition.x = x;
    }
    medalHandler_ = DataChangeHandler([this](const DataValue& v) { OnMedalChange(v); });
    percentHandler_ = DataChangeHandler([this](const DataValue& v) { OnMedalPercentChange(v); });
    DataMonitorCenter::Instance().Register("BattleMedal", medalHandler_);
    DataMonitorCenter::Instance().Register("BattleMedalPercent", percentHandler_);
}

void BattleUI::OnClose() {
    DataMonitorCenter::Instance().Unregister("BattleMedal", medalHandler_);
    DataMonitorCenter::Instance().Unregister("BattleMedalPercent", percentHandler_);
}

void BattleUI::OnMedalChange(const DataValue& value) {
    const int* m = std::get_if<int>(&value);
    // Medals count from 1, so medal 2 uses icon index 1 and the warning animation whose name ends
    // in 2. Values outside the list are ignored.
    if (!m || *m < 1 || *m > static_cast<int>(medalAnims.size())) return;
    if (auto* anim = medalAnims[static_cast<size_t>(*m - 1)].get()) anim->SetTrigger("get");
    if (auto* warn = medalWarning.get()) warn->Play("anim_battleui_medal_warning" + std::to_string(*m));
}

void BattleUI::OnMedalPercentChange(const DataValue& value) {
    const float* f = std::get_if<float>(&value);
    if (!f) return;
    // The clamp keeps the bar between its minimum and full width: with minimum 20 and length 280,
    // 0.5 gives 160 and 1.2 gives 300.
    if (auto* bar = processRect.get())
        bar->SetSizeWithCurrentAnchors(0, processRectMin + std::clamp(*f, 0.0f, 1.0f) * processBarLength);
}

void BattleUI::ShowEndlessTip() {
    // The battle may call this repeatedly, but the tip plays only while the flag is unset.
    if (endlessTipIsShow) return;
    endlessTipIsShow = true;
    if (auto* tip = endlessTip.get()) tip->Play();
}

void BattleUI::OnRelive() {
    for (auto& a : medalAnims)
        if (auto* anim = a.get()) anim->SetBool("relive", true);
    if (auto* tween = reliveTween.get()) tween->Play(tween->delay);
}

void BattleUI::OnRestart() {
    for (auto& a : medalAnims)
        if (auto* anim = a.get()) anim->SetBool("relive", false);
    if (auto* tween = reliveTween.get()) {
        // The tween is stopped before it is put back to its start, so that it cannot go on moving
        // from there. ForceTo belongs to TweenBase, so another kind of animation is only stopped.
        tween->Stop();
        if (auto* t = dynamic_cast<TweenBase*>(tween)) t->ForceTo(0);
    }
}

void BattleUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "processRect", r, processRect);
    settings::Read(s, "processRectMin", processRectMin);
    refs::Read(s, "reliveTween", r, reliveTween);
    refs::ReadList(s, "medalAnims", r, medalAnims);
    refs::Read(s, "endlessTip", r, endlessTip);
    refs::Read(s, "medalWarning", r, medalWarning);
}

}  // namespace game
