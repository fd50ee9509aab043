/*
 * Fills the song card from the song id it is opened with. The names come from the music table and
 * the best score and medals from the player's stage data, and either lookup may fail and leave
 * blanks or zeros. The texts are set once on opening and do not follow later changes.
 */
#include "ui/windows/BattleStartUI.h"

#include "engine/render/Text.h"
#include "progress/PlayerDataMgr.h"
#include "tables/TableMgr.h"
#include "ui/windows/TextFit.h"
#include "ui/windows/MedalUISetter.h"
#include "ui/windows/UiRefs.h"

namespace game {

void BattleStartUI::OnOpen(const UIParam& parameter) {
    const int* id = std::any_cast<int>(&parameter);
    // Without an int id the card keeps what it showed before.
    if (!id) return;
    const Music_TableItem* row = TableMgr::singleton() ? TableMgr::singleton()->MusicTable.GetItemByID(*id) : nullptr;
    const StageData* stage = PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->GetStageData(*id) : nullptr;
    if (auto* t = songTxt.get()) t->SetText(row ? TableMgr::singleton()->DisplayTitle(*row) : std::string());
    if (auto* t = musicianTxt.get()) t->SetText(row ? TableMgr::singleton()->DisplayComposer(*row) : std::string());
    // The fit has to follow SetText, since it is the new title that must fit.
    if (auto* t = songTxt.get()) FitOnOneLine(*t, titleSize_);
    // A practice run says so on its card (the song list's choice, still set while it plays).
    PlayerDataMgr* player = PlayerDataMgr::singleton();
    // This must come after the musician was set above, because it replaces that line.
    if (auto* t = musicianTxt.get(); t && player && player->PlayPractice) {
        const PracticeSettings& practice = *player->PlayPractice;
        t->SetText("Practice " + practice.SpeedLabel() + " from " + practice.StartLabel() + " \u00b7 no failing");
    }
    if (auto* t = scoreTxt.get()) t->SetText(std::to_string(stage ? stage->maxScore : 0));
    if (auto* m = medalSetter.get()) m->SetMedal(stage ? stage->stars : 0);
    // The tip needs both records: a song with no stage data shows none.
    bool needsVideo = row && row->open_type == MusicOpenType::VedioOnce && stage && !stage->IsVedioOnceUnlock();
    refs::SetActive(unlockTip, needsVideo);
}

void BattleStartUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "medalSetter", r, medalSetter);
    refs::Read(s, "songTxt", r, songTxt);
    refs::Read(s, "musicianTxt", r, musicianTxt);
    refs::Read(s, "scoreTxt", r, scoreTxt);
    refs::Read(s, "unlockTip", r, unlockTip);
}

}  // namespace game
