/*
 * Runs a countdown that ends the battle unless the player earns a revive by video or by gold.
 * OnOpen fills the clock, and OnUpdate drains it and calls OnEnd when it is spent. Starting a
 * video sets isClick, which holds the clock while the outcome is pending, and OnVideoState then
 * revives, resumes or warns. Reviving and ending both work by queueing a command for the battle
 * and closing the window.
 */
#include "ui/windows/BattleReliveUI.h"

#include "battle/BattleCmdManager.h"
#include "engine/core/Time.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "progress/PlayerDataMgr.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

namespace {
// Without player data the id is 0, and the reports below are sent with that.
int CurrentSongId() { return PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->PlayMusicID : 0; }

ADLoadingUI* WaitingWindow() {
    return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<ADLoadingUI>("ADLoadingUI") : nullptr;
}

// A press of the primary pointer in this frame: the mouse's first button or a new first finger.
bool PrimaryPressed() {
    if (engine::Input::GetMouseButtonDown(0)) return true;
    const auto& touches = engine::Input::touches();
    return !touches.empty() && touches.front().phase == engine::TouchPhase::Began;
}
}  // namespace

void BattleReliveUI::Awake() {
    if (auto* b = videoBtn.get()) b->onClick.AddListener([this] { OnStartClick(); });
    if (auto* b = goldBtn.get()) b->onClick.AddListener([this] { OnGoldClick(); });
    if (auto* b = endBtn.get()) b->onClick.AddListener([this] { OnEnd(); });
}

// A waitTime of 0 makes the next counted update end the offer without reaching the division by
// waitTime.
void BattleReliveUI::OnOpen(const UIParam&) { time = static_cast<float>(waitTime); }

void BattleReliveUI::OnUpdate() {
    if (isClick) return;
    if (time > 0) {
        time -= engine::Time::deltaTime();
        // With waitTime 5 and 3 seconds left the fill is 0.6. The update that takes the time to 0
        // or below still passes through here, and the one after it ends the offer.
        if (auto* img = timeImg.get()) img->SetFillAmount(time / static_cast<float>(waitTime));
    } else {
        if (auto* img = timeImg.get()) img->SetFillAmount(0);
        OnEnd();
        return;
    }
    engine::EventSystem* events = engine::EventSystem::current();
    // A press on a button must not also shorten the clock.
    if (events && events->IsPointerOverGameObject()) return;
    // Each press costs one second, so with waitTime 5 it takes a fifth off the bar.
    if (PrimaryPressed()) time -= 1.0f;
}

void BattleReliveUI::OnStartClick() {
    // The callbacks hold a Ref and test it before use, because the window may be gone by the time
    // they run.
    engine::Ref<BattleReliveUI> self(this);
    if (UIMgr* ui = UIMgr::singleton())
        ui->Open("ADLoadingUI", UIAction([self] {
                     if (auto* s = self.get()) s->isClick = false;
                 }));
    UiServices::Get().ShowRewardVideoAD(AdsSceneIds::relive, [self](AdsState state) {
        if (auto* s = self.get()) s->OnVideoState(state);
    });
    isClick = true;
}

void BattleReliveUI::OnVideoState(AdsState state) {
    switch (state) {
        case AdsState::Open:
            if (ADLoadingUI* waiting = WaitingWindow()) waiting->CloseClock();
            break;
        case AdsState::Close:
            // OnUpdate left the time alone while isClick was set, so the countdown goes on from
            // where it stopped.
            isClick = false;
            if (UIMgr* ui = UIMgr::singleton()) ui->Close("ADLoadingUI");
            break;
        case AdsState::Rewarded: {
            Relive();
            Close();
            const int id = CurrentSongId();
            UiServices::Get().ReportLevelRevive(id, "Vedio");
            UiServices::Get().ReportADFinish(id, "Revive");
            if (UIMgr* ui = UIMgr::singleton()) ui->Close("ADLoadingUI");
            break;
        }
        case AdsState::NotLoaded:
        case AdsState::Fail:
            // isClick stays set here, so the clock is held until the action given to ADLoadingUI
            // runs or a Close state arrives.
            if (ADLoadingUI* waiting = WaitingWindow()) waiting->ShowWarning();
            break;
        default: break;
    }
}

void BattleReliveUI::OnGoldClick() {
    PlayerDataMgr* player = PlayerDataMgr::singleton();
    // A refused payment returns before anything changes, and the countdown keeps running.
    if (!player || !player->CostGold(GOLD_COST, true)) return;
    // With the clock held, no later update can queue an end command behind the revive.
    isClick = true;
    Relive();
    Close();
}

void BattleReliveUI::Relive() {
    // When there is no command manager nothing is queued, yet the callers still close the window.
    if (BattleCmdManager* cmd = UiServices::Get().BattleCommands())
        cmd->AddCmd(cmd->Factory().CreateReliveCmd(BattleReliveArgs{}, 0.0f, BattleCmdLevel::Normal));
}

void BattleReliveUI::OnEnd() {
    if (BattleCmdManager* cmd = UiServices::Get().BattleCommands())
        cmd->AddCmd(cmd->Factory().CreateEndCmd(BattleEndArgs{}, 0.0f, BattleCmdLevel::Normal));
    Close();
}

void BattleReliveUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "timeImg", r, timeImg);
    refs::Read(s, "videoBtn", r, videoBtn);
    refs::Read(s, "goldBtn", r, goldBtn);
    refs::Read(s, "endBtn", r, endBtn);
    settings::Read(s, "waitTime", waitTime);
}

}  // namespace game
