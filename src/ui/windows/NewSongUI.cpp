/*
 * Walks the music table whenever the window opens and compares each star or crown song's price
 * with the player's totals. Each song that qualifies gets a list entry under songRoot and is
 * opened in the player data. The totals are read once, before the loop. Without player data or
 * tables nothing is offered, and the window closes itself.
 */
#include "ui/windows/NewSongUI.h"

#include "engine/core/GameObject.h"
#include "engine/render/Button.h"
#include "progress/PlayerDataMgr.h"
#include "resources/ResourceMgr.h"
#include "tables/TableMgr.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/UiRefs.h"

namespace game {

void NewSongUI::Awake() {
    if (auto* go = closeBtnObj_.get())
        if (auto* b = go->GetComponent<engine::Button>()) b->onClick.AddListener([this] { Close(); });
}

void NewSongUI::OnOpen(const UIParam&) {
    PlayerDataMgr* player = PlayerDataMgr::singleton();
    TableMgr* tables = TableMgr::singleton();
    offered = 0;
    if (player && tables) {
        const int stars = player->GetTotalStarCount();
        const int crowns = player->GetTotalCrownCount();
        for (Music_TableItem* row : tables->MusicTable.Items()) {
            const bool byCrown = row->open_type == MusicOpenType::Crown;
            if (!byCrown && row->open_type != MusicOpenType::Star) continue;
            // A song that already has a record was opened before, so it is not offered again.
            if (player->GetStageData(row->id)) continue;
            // The total must reach the price: with open_value 10, 10 stars pass and 9 do not.
            if ((byCrown ? crowns : stars) < row->open_value) continue;
            ResourceMgr* resources = ResourceMgr::singleton();
            engine::GameObject* item = resources && songRoot
                                           ? resources->AddGameInstanceAsSubObject(MainUI::SONG_ITEM_PATH, songRoot.get())
                                           : nullptr;
            if (SongUI* entry = item ? item->GetComponent<SongUI>() : nullptr) entry->Init(row, nullptr);
            player->StageOpen(row->id);
            ++offered;
        }
    }
    // Nothing to show, including when a singleton was missing.
    if (offered == 0) Close();
}

void NewSongUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "songRoot", r, songRoot);
    refs::Read(s, "closeBtn", r, closeBtnObj_);
}

}  // namespace game
