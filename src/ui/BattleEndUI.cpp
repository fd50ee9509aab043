/*
 * Fills the result window for a finished run and acts on its buttons. OnOpen takes the run's data,
 * compares the score with the stored best, picks the next song and shows one of two panels, whose
 * buttons are wired to the click handlers. Those handlers rely on id, medal, nextId and
 * nextNeedsVideo_ as OnOpen left them. A next song that needs a video goes through RequestVideo,
 * which starts it when the reward is reported.
 */
#include "ui/BattleEndUI.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "progress/PlayerDataMgr.h"
#include "tables/TableMgr.h"
#include "ui/ADLoadingUI.h"
#include "ui/AnchoredPositionTween.h"
#include "ui/MedalUISetter.h"
#include "ui/NextSongChoice.h"
#include "ui/UIMgr.h"
#include "ui/UiRefs.h"
#include "ui/UiServices.h"

namespace game {

namespace {

const StageData* Stage(int songId) {
    return PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->GetStageData(songId) : nullptr;
}

Music_TableItem* Row(int songId) {
    return TableMgr::singleton() ? TableMgr::singleton()->MusicTable.GetItemByID(songId) : nullptr;
}

void StartGame(int songId, const std::string& source) {
    if (PlayerDataMgr* p = PlayerDataMgr::singleton()) p->StartGame(songId, source);
}

// Characters, not bytes: a song name may hold letters outside ASCII.
size_t CharCount(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters: "é" is C3 A9 and adds one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Searches depth first, so a match deep under an early child wins over a later direct child. The
// root's own name is not compared.
engine::GameObject* FindDescendant(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->children()) {
        if (child->name == name) return child.get();
        if (auto* found = FindDescendant(child.get(), name)) return found;
    }
    return nullptr;
}

// Looked up again for each ad state, so no window pointer has to stay valid while the ad runs.
ADLoadingUI* WaitingWindow() {
    return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<ADLoadingUI>("ADLoadingUI") : nullptr;
}

void CloseWaitingWindow() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close("ADLoadingUI");
}

}  // namespace

void BattleEndUI::OnOpen(const UIParam& parameter) {
    const InputData* data = std::any_cast<InputData>(&parameter);
    // The pointer form of any_cast gives null for an empty parameter or another type; the window
    // then stays as it was and no button is wired.
    if (!data) return;
    medal = data->medal;
    id = data->id;
    const Music_TableItem* row = Row(id);
    if (auto* t = songTxt.get()) t->SetText(row ? row->name : std::string());
    if (auto* m = medalSetter.get()) m->SetMedal(medal);
    if (auto* t = scoreTxt.get()) t->SetText(std::to_string(data->score));

    // The run's result is stored after this window opens, so this is the best before the run.
    const StageData* stage = Stage(id);
    const int best = stage ? stage->maxScore : 0;
    // The comparison is strict, so equalling the best is not a record: best 500 and score 500
    // shows "Highest record : 500". With no stored stage the best counts as 0.
    if (auto* t = recordTxt.get()) t->SetText(best < data->score ? "New record" : "Highest record : " + std::to_string(best));

    // Cleared first, so a choice from an earlier opening cannot survive when no next song is
    // found.
    nextId = -1;
    nextNeedsVideo_ = false;
    std::vector<Music_TableItem*> rows;
    if (TableMgr::singleton()) rows = TableMgr::singleton()->MusicTable.Items();
    if (const Music_TableItem* next = ChooseNextSong(rows, id, Stage)) {
        nextId = next->id;
        nextNeedsVideo_ = IsNeedVedio(next, Stage(nextId));
        if (auto* t = nextSongTxt.get()) t->SetText(next->name);
        refs::SetActive(adFlag_Next, nextNeedsVideo_);
        if (auto* tween = flowTween.get()) {
            // Longer names move the end point further toward negative x, and the duration follows
            // the distance so that the speed stays the same. With both ends at x 0, an offset of
            // 20 and a speed of 60, a 6-character name ends at -120 with a duration of 2.
            tween->to.x -= flowOffsetPerChar * static_cast<float>(CharCount(next->name));
            tween->duration = std::fabs(tween->to.x - tween->from.x) / flowSpeed;
            tween->Play();
        }
    }

    // The next song is offered when the run earned at least one medal and a song was found;
    // otherwise the other panel is shown.
    const bool offerNext = medal >= 1 && nextId > 0;
    WireButtons(offerNext ? nextRoot.get() : backRoot.get());
    refs::SetActive(nextRoot, offerNext);
    refs::SetActive(backRoot, !offerNext);
}

void BattleEndUI::WireButtons(engine::GameObject* panel) {
    if (!panel) return;
    // A name the panel does not contain, or an object without a Button, is skipped, which lets
    // both panels share one list of buttons.
    auto wire = [panel](const char* name, std::function<void()> fn) {
        engine::GameObject* go = FindDescendant(panel, name);
        if (auto* b = go ? go->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener(std::move(fn));
    };
    wire("MainBtn", [this] { OnMainClick(); });
    wire("ReplayBtn", [this] { OnReplayClick(); });
    wire("NextBtn", [this] { OnNextClick(); });
}

void BattleEndUI::OnMainClick() {
    UiServices::Get().ReportClickBtn(id, "MainMenu");
    UiServices::Get().EnterGame();
}

void BattleEndUI::OnReplayClick() {
    const std::string source = medal >= 1 ? "Replay_3" : "Replay_2";
    StartGame(id, source);
    UiServices::Get().ReportClickBtn(id, source);
}

void BattleEndUI::OnNextClick() {
    // With no next song this button leads to the same place as the main menu button.
    if (nextId <= 0) {
        UiServices::Get().EnterGame();
        return;
    }
    if (nextNeedsVideo_) RequestVideo(nextId, "Next_Level");
    else StartGame(nextId, "Next_Level");
    // This report carries the finished song's id, while the reports in RequestVideo carry the id
    // of the song to unlock.
    UiServices::Get().ReportClickBtn(id, "Next_Level");
}

void BattleEndUI::RequestVideo(int songId, const std::string& source) {
    // Opened before the ad is requested, so the window can already be found when the first state
    // arrives.
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("ADLoadingUI");
    UiServices::Get().ReportClickBtn(songId, "ADUnlock");
    // The callback copies songId and source and does not capture this, so it does not depend on
    // the result window still existing when the ad reports back.
    UiServices::Get().ShowRewardVideoAD(AdsSceneIds::unlockSong, [songId, source](AdsState state) {
        switch (state) {
            case AdsState::Open:
                if (ADLoadingUI* w = WaitingWindow()) w->CloseClock();
                break;
            case AdsState::Close: CloseWaitingWindow(); break;
            case AdsState::Rewarded:
                // Rewarded is the one state that starts the song. Close by itself just removes the
                // waiting window, and the two failure states keep it open to show a warning.
                StartGame(songId, source);
                UiServices::Get().ReportADFinish(songId, "ADUnlock");
                CloseWaitingWindow();
                break;
            case AdsState::NotLoaded:
            case AdsState::Fail:
                if (ADLoadingUI* w = WaitingWindow()) w->ShowWarning();
                break;
            default: break;
        }
    });
}

void BattleEndUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "songTxt", r, songTxt);
    refs::Read(s, "medalSetter", r, medalSetter);
    refs::Read(s, "scoreTxt", r, scoreTxt);
    refs::Read(s, "recordTxt", r, recordTxt);
    refs::Read(s, "nextSongTxt", r, nextSongTxt);
    refs::Read(s, "adFlag_Next", r, adFlag_Next);
    refs::Read(s, "flowTween", r, flowTween);
    settings::Read(s, "flowOffsetPerChar", flowOffsetPerChar);
    settings::Read(s, "flowSpeed", flowSpeed);
    refs::Read(s, "nextRoot", r, nextRoot);
    refs::Read(s, "backRoot", r, backRoot);
}

}  // namespace game
