/*
 * Shows touch judgements, the score and the combo as they change. The score and combo arrive
 * through DataMonitorCenter, where OnOpen registers two handlers that OnClose must take off again,
 * while the judgement is pushed in by a direct call. Each accepted change updates its text or
 * image and replays the matching animation. The image and texts are looked up under the animated
 * objects on opening, so nothing is drawn before that.
 */
#include "ui/windows/BattleScoreUI.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Text.h"
#include "ui/anim/ScriptAnimBase.h"
#include "ui/windows/ColourLook.h"
#include "ui/windows/UiRefs.h"

namespace game {

namespace {
// Stopping first makes a change that comes during the animation start it over.
void Restart(const engine::Ref<ScriptAnimBase>& anim) {
    if (auto* a = anim.get()) {
        a->Stop();
        a->Play();
    }
}
}  // namespace

void BattleScoreUI::OnOpen(const UIParam&) {
    // The safe look falls back to the usual badges when no safe ones were loaded.
    judgeSprites = colour_look::SafeLookOn() && !safeJudgeSprites.empty() ? safeJudgeSprites : usualJudgeSprites;
    if (auto* anim = judgeAnim.get()) judgeImg = engine::Ref<engine::Image>(anim->gameObject()->GetComponentInChildren<engine::Image>(true));
    refs::SetActive(judgeImg, false);
    if (auto* anim = scoreAnim.get()) scoreTxt = engine::Ref<engine::Text>(anim->gameObject()->GetComponentInChildren<engine::Text>(true));
    if (auto* anim = comboAnim.get()) comboTxt = engine::Ref<engine::Text>(anim->gameObject()->GetComponentInChildren<engine::Text>(true));
    refs::SetActive(comboTxt, false);
    // The handlers are kept as members because OnClose has to pass the same ones to Unregister.
    scoreHandler_ = DataChangeHandler([this](const DataValue& v) { OnScoreChange(v); });
    comboHandler_ = DataChangeHandler([this](const DataValue& v) { OnComboChange(v); });
    DataMonitorCenter::Instance().Register("Score", scoreHandler_);
    DataMonitorCenter::Instance().Register("Combo", comboHandler_);
}

void BattleScoreUI::OnClose() {
    DataMonitorCenter::Instance().Unregister("Score", scoreHandler_);
    DataMonitorCenter::Instance().Unregister("Combo", comboHandler_);
}

void BattleScoreUI::OnScoreChange(const DataValue& value) {
    const int* s = std::get_if<int>(&value);
    // A value that holds no int is ignored and the old text stays.
    if (!s) return;
    if (auto* t = scoreTxt.get()) t->SetText(std::to_string(*s));
    Restart(scoreAnim);
}

void BattleScoreUI::OnComboChange(const DataValue& value) {
    const int* c = std::get_if<int>(&value);
    // A broken combo leaves the last count on screen until the next counted touch.
    if (!c || *c < 1) return;
    if (auto* t = comboTxt.get()) t->SetText("x " + std::to_string(*c));
    Restart(comboAnim);
    // The text is hidden on opening, so it first appears with a count of 1 or more.
    refs::SetActive(comboTxt, true);
}

void BattleScoreUI::SetTouchJudgeImage(int32_t qualityId) {
    const int count = static_cast<int>(judgeSprites.size());
    // Quality ids count from 1 and are clamped to the badges there are: with three badges, id 1
    // gives index 0, id 5 gives 2 and id 0 gives 0. With no badges the index is -1, and neither an
    // image nor an effect is started.
    const int k = count > 0 ? std::clamp(qualityId - 1, 0, count - 1) : -1;
    if (auto* img = judgeImg.get(); img && k >= 0) {
        img->sprite = judgeSprites[static_cast<size_t>(k)];
        img->SetNativeSize();
        img->gameObject()->SetActive(true);
        Restart(judgeAnim);
    }
    for (auto& e : judgeEffects)
        if (auto* ps = e.get()) ps->Stop(true, true);
    // The effect list may be shorter than the badge list, so the index is checked against it
    // separately.
    if (k >= 0 && k < static_cast<int>(judgeEffects.size()))
        if (auto* ps = judgeEffects[static_cast<size_t>(k)].get()) ps->Play();
}

void BattleScoreUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "judgeAnim", r, judgeAnim);
    refs::ReadSprites(s, "judgeSprites", r, usualJudgeSprites);
    refs::ReadSprites(s, "judgeSpritesSafe", r, safeJudgeSprites);
    // This gives a usable set until OnOpen chooses between the two.
    judgeSprites = usualJudgeSprites;
    refs::ReadList(s, "judgeEffects", r, judgeEffects);
    refs::Read(s, "scoreAnim", r, scoreAnim);
    refs::Read(s, "comboAnim", r, comboAnim);
}

}  // namespace game
