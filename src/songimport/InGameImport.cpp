/*
 * Carries song imports and removals through while the game runs. Update queues dropped files and
 * runs one import at a time on another thread; a later Update collects the result and passes it to
 * Finish. Tables, windows and player data are touched here on the caller's thread, not in the
 * import task. Finish and RemoveSong both merge the stored songs into the song table before
 * rebuilding the list, because the list is built from that table.
 */
#include "songimport/InGameImport.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/system/Paths.h"
#include "progress/PlayerDataMgr.h"
#include "songimport/LocalSongStore.h"
#include "tables/TableMgr.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/TipsUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/WarningUI.h"

namespace game::songimport {
namespace {

MainUI* SongList() {
    UIMgr* ui = UIMgr::singleton();
    return ui ? ui->FindUIObject<MainUI>("MainUI") : nullptr;
}

void Tip(const std::string& text, bool autoClose) {
    if (TipsUI* tips = TipsUI::GetOrCreate()) tips->ShowTip(TipsInfo{text, false, autoClose, 3.0f});
}

// The list is built from the song table when it opens: a changed table means opening it again,
// scrolled to `focus` when that is a song.
void RebuildSongList(int focus) {
    UIMgr* ui = UIMgr::singleton();
    // With no list open there is nothing to rebuild; it reads the table when it next opens.
    if (!ui || !SongList()) return;
    ui->Close("MainUI");
    if (focus > 0) ui->Open("MainUI", focus);
    else ui->Open("MainUI");
}

}  // namespace

InGameImport& InGameImport::Instance() {
    static InGameImport instance;
    return instance;
}

void InGameImport::Update() {
    for (std::string& file : engine::Input::TakeDroppedFiles()) waiting_.push_back(std::move(file));
    if (running_.valid()) {
        // A zero wait only polls, so a running import never holds up the frame.
        if (running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // get() leaves the future invalid, so Busy() turns false and the next waiting file can
        // start in this same call.
        Finish(running_.get());
    }
    // Only from the song list: an import must not take the machine from under a running battle.
    if (waiting_.empty() || !SongList() || !TableMgr::singleton()) return;
    ImportRequest request;
    request.file = waiting_.front();
    waiting_.pop_front();
    request.dataFolder = engine::Paths::persistentDataPath();
    // The player's own songs are skipped, so the name of an earlier import does not count as
    // taken.
    for (const Music_TableItem* row : TableMgr::singleton()->MusicTable.Items())
        if (!row->IsLocal()) request.takenNames.push_back(row->name);
    // Without auto-close, since the length of an import is unknown; Finish closes the tip.
    Tip("Importing " + request.file.filename().string() + "\u2026", false);
    // The task owns a copy of the request. The async policy matters: a deferred task would never
    // report ready to the poll above.
    running_ = std::async(std::launch::async, [request] { return ImportSong(request); });
}

void InGameImport::Finish(const ImportResult& result) {
    if (TipsUI* tips = TipsUI::Instance()) tips->CloseTipImmediately();
    if (!result.ok) {
        engine::Log::Warning("import refused: " + result.refusal);
        if (UIMgr* ui = UIMgr::singleton()) ui->Open("WarningUI", WarningUI::DataClass{"Not imported:\n" + result.refusal, nullptr});
        return;
    }
    if (TableMgr* tables = TableMgr::singleton()) AddLocalSongs(*tables, engine::Paths::persistentDataPath());
    RebuildSongList(result.id);
    Tip((result.replaced ? "Replaced \u201c" : "Added \u201c") + result.title + "\u201d by " + result.composer, true);
}

bool InGameImport::RemoveSong(int id) {
    LocalSongStore store(engine::Paths::persistentDataPath());
    std::string error;
    // The store goes first: if it refuses, the player's records and the table stay untouched.
    if (!store.Remove(id, error)) {
        engine::Log::Warning("song not removed: " + error);
        return false;
    }
    if (PlayerDataMgr* player = PlayerDataMgr::singleton()) {
        player->DB().stageDatas.Remove(id);
        // References to the removed song are reset, the current stage to 1 and the entered one to
        // 0, before the data is reported for saving.
        if (player->DB().curStageID == id) player->DB().curStageID = 1;
        if (player->EnterStageID == id) player->EnterStageID = 0;
        player->NotifySaveData();
    }
    if (TableMgr* tables = TableMgr::singleton()) AddLocalSongs(*tables, engine::Paths::persistentDataPath());
    RebuildSongList(0);
    return true;
}

}  // namespace game::songimport
