/*
 * Offers gold for a rewarded video and pays it out when the advert service reports the reward. A
 * click opens the waiting window, then requests the video; the states reported back decide whether
 * that window stops its clock, shows its give-up button or closes. The amount on display is read
 * from the player's data at each refresh.
 */
#include "ui/windows/ADGoldUI.h"

#include <algorithm>

#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "progress/PlayerDataMgr.h"
#include "services/AdsState.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

namespace {
ADLoadingUI* WaitingWindow() {
    return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<ADLoadingUI>("ADLoadingUI") : nullptr;
}
void CloseWaitingWindow() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close("ADLoadingUI");
}
// The song the player was last in; the reports of this window carry it as their level.
int LastSong() { return PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->EnterStageID : 0; }
}  // namespace

void ADGoldUI::Awake() {
    if (auto* b = videoBtn.get()) b->onClick.AddListener([this] { OnVideoClick(); });
    if (auto* b = closeBtn.get()) b->onClick.AddListener([this] { OnCloseClick(); });
}

void ADGoldUI::OnOpen(const UIParam&) { OnRefresh(); }

void ADGoldUI::OnRefresh() {
    const int gold = PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->DB().gold : 0;
    if (auto* t = infoTxt.get())
        t->SetText("You have " + std::to_string(gold) + " gold.\nWatch a video to get " + std::to_string(rewardGold) +
                   " gold.");
}

// The waiting window is opened before the request, so it is there to be found when the first state
// is reported.
void ADGoldUI::OnVideoClick() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("ADLoadingUI");
    UiServices::Get().ReportClickBtn(LastSong(), "ADGold");
    engine::Ref<ADGoldUI> self(this);
    // The amount is copied at the click, so the payment does not depend on this window still being
    // open when the reward comes; only the refresh needs the window.
    const int reward = rewardGold;
    UiServices::Get().ShowRewardVideoAD(AdsSceneIds::moneyAD, [self, reward](AdsState state) {
        switch (state) {
            case AdsState::Open:
                if (ADLoadingUI* w = WaitingWindow()) w->CloseClock();
                break;
            case AdsState::Rewarded:
                // Gold is added before OnRefresh, which reads the total again: 30 gold and a
                // reward of 20 show as 50.
                if (PlayerDataMgr* p = PlayerDataMgr::singleton()) p->AddGold(reward);
                UiServices::Get().ReportADFinish(LastSong(), "ADGold");
                CloseWaitingWindow();
                if (auto* w = self.get()) w->OnRefresh();
                break;
            case AdsState::Close: CloseWaitingWindow(); break;
            case AdsState::NotLoaded:
            case AdsState::Fail:
                // The waiting window stays open here, and the player leaves it with its own
                // button.
                if (ADLoadingUI* w = WaitingWindow()) w->ShowWarning();
                break;
            default: break;
        }
    });
}

void ADGoldUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    // A negative reward becomes 0, so a video can never take gold away; a missing or non-integer
    // value keeps the present amount.
    if (auto it = s.find("rewardGold"); it != s.end() && it->is_number_integer()) rewardGold = std::max(0, it->get<int>());
    refs::Read(s, "infoTxt", r, infoTxt);
    refs::Read(s, "videoBtn", r, videoBtn);
    refs::Read(s, "closeBtn", r, closeBtn);
}

}  // namespace game
