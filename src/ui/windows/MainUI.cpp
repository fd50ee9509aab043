/*
 * Builds the song list and header on opening, then keeps the gold total and the song preview
 * current. OnOpen creates one entry per row of the music table, hands each a pointer to this
 * window and scrolls to the wanted song. Selecting a card changes songID and starts PlayPreview,
 * which plays at once or after a download. songID also decides whether a finished download may
 * still play.
 */
#include "ui/windows/MainUI.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "progress/PlayerDataMgr.h"
#include "resources/ResourceMgr.h"
#include "tables/TableMgr.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

void MainUI::Awake() {
    // The window manager is looked up at the click, so it need not exist yet when this window
    // awakes.
    if (auto* b = timingBtn.get())
        b->onClick.AddListener([] {
            if (UIMgr* ui = UIMgr::singleton()) ui->Open("CalibrationUI");
        });
    if (auto* b = settingsBtn.get())
        b->onClick.AddListener([] {
            if (UIMgr* ui = UIMgr::singleton()) ui->Open("SettingsUI");
        });
}

void MainUI::OnOpen(const UIParam& parameter) {
    PlayerDataMgr* player = PlayerDataMgr::singleton();
    TableMgr* tables = TableMgr::singleton();
    if (auto* t = starTxt.get()) t->SetText(std::to_string(player ? player->GetTotalStarCount() : 0));
    if (auto* t = crownTxt.get()) t->SetText(std::to_string(player ? player->GetTotalCrownCount() : 0));
    // No gold total is shown yet as far as ShowGold knows, so the text is written even if the
    // amount is unchanged.
    goldShown_ = -1;
    ShowGold();
    selected_.reset();

    if (player) songID = player->DB().curStageID;
    PlayPreview();

    if (!tables) return;
    // A song id as the parameter (a song just added) is the one scrolled to; else the song entered last.
    const int* wanted = std::any_cast<int>(&parameter);
    // Only where the list scrolls to depends on this id; the preview has already been chosen from
    // curStageID.
    const int focusID = wanted ? *wanted : player ? player->EnterStageID : 0;
    int focusIndex = -1;
    float entryHeight = 0;
    engine::VerticalLayoutGroup* list = songRoot.get();
    ResourceMgr* resources = ResourceMgr::singleton();
    int index = 0;
    for (Music_TableItem* row : tables->MusicTable.Items()) {
        engine::GameObject* item =
            resources && list ? resources->AddGameInstanceAsSubObject(SONG_ITEM_PATH, list->gameObject()) : nullptr;
        SongUI* entry = item ? item->GetComponent<SongUI>() : nullptr;
        if (entry) entry->Init(row, this);
        // The scroll distance multiplies this one entry's height by its index, so it counts on
        // entries of equal height.
        if (row->id == focusID) {
            focusIndex = index;
            if (item && item->rectTransform()) entryHeight = item->rectTransform()->rect().height;
        }
        ++index;
    }
    // The entries were added after the end piece, so it has to be moved behind them again.
    if (auto* end = listEnd.get()) end->transform().SetAsLastSibling();

    if (focusIndex > 0 && list) {
        // With entries 200 high, spacing 10, top padding 20 and no focusOffset, index 3 gives 210
        // * 3 + 20 = 650. Index 0 is already at the top and needs no scroll.
        float offset = focusOffset + (entryHeight + list->spacing) * static_cast<float>(focusIndex) + list->paddingTop;
        engine::RectTransform* rt = list->rectTransform();
        if (rt && offset + rt->anchoredPosition.y > 0) rt->anchoredPosition.y += offset;
    }
}

// Runs on every update, so it compares with the last shown amount first and rewrites the text only
// on a change.
void MainUI::ShowGold() {
    PlayerDataMgr* player = PlayerDataMgr::singleton();
    const int gold = player ? player->DB().gold : 0;
    if (gold == goldShown_) return;
    goldShown_ = gold;
    if (auto* t = goldTxt.get()) t->SetText(std::to_string(gold));
}

// Gold changes in windows over the list (a watched video pays, an unlock costs): the header follows.
void MainUI::OnUpdate() { ShowGold(); }

void MainUI::SelectSong(SongUI* entry) {
    if (!entry || !entry->musicRes) return;
    if (SongUI* old = selected_.get(); old && old != entry) old->SetSelected(false);
    selected_ = engine::Ref<SongUI>(entry);
    entry->SetSelected(true);
    // Tapping the song whose preview is already playing must not restart it; if the sound has
    // stopped, the tap starts it again.
    if (songID == entry->musicRes->id) {
        if (auto* audio = audioCom.get(); audio && audio->isPlaying()) return;
    }
    // Set before PlayPreview, which looks up the row by songID and remembers it for the check
    // after a download.
    songID = entry->musicRes->id;
    PlayPreview();
}

void MainUI::PlayPreview() {
    TableMgr* tables = TableMgr::singleton();
    const Music_TableItem* row = tables ? tables->MusicTable.GetItemByID(songID) : nullptr;
    if (!row) return;
    const std::string path = row->mp3();
    // The callback can run long after this call, so it holds refs and copies and checks them when
    // it runs, instead of using `this` directly.
    engine::Ref<engine::AudioSource> source = audioCom;
    engine::Ref<MainUI> self(this);
    const int id = songID;
    auto play = [source, path, self, id] {
        // A preview whose download ends after another card was tapped stays silent.
        if (MainUI* main = self.get(); !main || main->songID != id) return;
        auto clip = UiServices::Get().LoadClip(path);
        engine::AudioSource* audio = source.get();
        if (!audio || !clip) return;
        audio->SetBus(engine::AudioBus::Music);
        audio->SetClip(clip);
        audio->Play();
    };
    if (UiServices::Get().CheckNeedDownload(path)) {
        // Progress can be reported as complete more than once, and the flag lets the preview start
        // only once. It is shared so that copies of the callback see the same flag.
        auto done = std::make_shared<bool>(false);
        // A failed download has no handler: the preview just stays silent.
        UiServices::Get().StartDownload(
            path,
            [play, done](float progress) {
                if (progress >= 1.0f && !*done) {
                    *done = true;
                    play();
                }
            },
            [](const std::string&) {});
    } else {
        play();
    }
}

void MainUI::OnSelectSong() {
    refs::SetActive(mask, true);
    if (auto* audio = audioCom.get()) audio->Stop();
}

void MainUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "starTxt", r, starTxt);
    refs::Read(s, "crownTxt", r, crownTxt);
    refs::Read(s, "goldTxt", r, goldTxt);
    refs::Read(s, "mask", r, mask);
    refs::Read(s, "songRoot", r, songRoot);
    refs::Read(s, "listEnd", r, listEnd);
    refs::Read(s, "audioCom", r, audioCom);
    refs::Read(s, "timingBtn", r, timingBtn);
    refs::Read(s, "settingsBtn", r, settingsBtn);
    settings::Read(s, "focusOffset", focusOffset);
}

}  // namespace game
