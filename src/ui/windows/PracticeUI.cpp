/*
 * Keeps a working copy of the practice settings while the window is open and repaints the buttons
 * from it after each choice. Opening fills the copy from the last choice, the speed and start
 * buttons change it, and Play stores it and hands it to the player data with the song id. Cancel
 * drops it.
 */
#include "ui/windows/PracticeUI.h"

#include "engine/render/Button.h"
#include "engine/render/Graphic.h"
#include "engine/render/Text.h"
#include "progress/PlayerDataMgr.h"
#include "tables/Music_TableItem.h"
#include "tables/TableMgr.h"
#include "ui/windows/TextFit.h"
#include "ui/windows/UiRefs.h"

namespace game {

namespace {
// What the player chose last time, offered again (for this run of the game).
PracticeSettings& LastChoice() {
    // The first offer is 0.75 speed from the beginning; it lives in memory only.
    static PracticeSettings last{0.75f, 0};
    return last;
}
}  // namespace

void PracticeUI::Awake() {
    // The index is captured by value, since each handler runs long after the loop has ended.
    for (size_t i = 0; i < speedBtns.size(); ++i)
        if (auto* b = speedBtns[i].get()) b->onClick.AddListener([this, i] { ChooseSpeed(static_cast<int>(i)); });
    for (size_t i = 0; i < fromBtns.size(); ++i)
        if (auto* b = fromBtns[i].get()) b->onClick.AddListener([this, i] { ChooseStart(static_cast<int>(i)); });
    if (auto* b = playBtn.get()) b->onClick.AddListener([this] { OnPlayClick(); });
    if (auto* b = cancelBtn.get()) b->onClick.AddListener([this] { Close(); });
}

void PracticeUI::OnOpen(const UIParam& parameter) {
    // The pointer form of any_cast gives null for a parameter that is not an int, and the previous
    // song id then stays.
    if (const int* id = std::any_cast<int>(&parameter)) songId_ = *id;
    TableMgr* tables = TableMgr::singleton();
    const Music_TableItem* row = tables ? tables->MusicTable.GetItemByID(songId_) : nullptr;
    // The title the song list shows (its name when the SongInfo table has none), on one line.
    if (auto* t = songTxt.get()) {
        // An unknown id gives an empty title; tables is not null here whenever row is set.
        t->SetText(row ? tables->DisplayTitle(*row) : std::string());
        FitOnOneLine(*t, titleSize_);
    }
    choice_ = LastChoice();
    ShowChoice();
}

void PracticeUI::ChooseSpeed(int index) {
    // The button list comes from the template and may be longer than the three speeds.
    if (index < 0 || index >= 3) return;
    choice_.speed = SPEEDS[index];
    ShowChoice();
}

void PracticeUI::ChooseStart(int third) {
    if (!PracticeSettings::IsStart(third)) return;
    choice_.startThird = third;
    ShowChoice();
}

void PracticeUI::ShowChoice() {
    static constexpr engine::Color CHOSEN{1, 1, 1, 1}, OTHER{0.42f, 0.40f, 0.58f, 1};
    auto paint = [](const engine::Ref<engine::Button>& button, bool chosen) {
        if (auto* b = button.get())
            if (engine::Graphic* g = b->targetGraphic()) g->SetColor(chosen ? CHOSEN : OTHER);
    };
    // Exact float comparison works because the speed is copied from SPEEDS or starts as the same
    // 0.75f. The i < 3 test guards the array, so extra buttons stay dimmed.
    for (size_t i = 0; i < speedBtns.size(); ++i) paint(speedBtns[i], i < 3 && SPEEDS[i] == choice_.speed);
    for (size_t i = 0; i < fromBtns.size(); ++i) paint(fromBtns[i], static_cast<int32_t>(i) == choice_.startThird);
}

void PracticeUI::OnPlayClick() {
    // Only Play remembers the choice.
    LastChoice() = choice_;
    // Copied before Close, so the run does not depend on the window's state afterwards.
    const int id = songId_;
    const PracticeSettings choice = choice_;
    Close();
    if (PlayerDataMgr* p = PlayerDataMgr::singleton()) p->StartPractice(id, choice);
}

void PracticeUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    // The references must be in place before Awake, which attaches the click handlers to them.
    LoadWindowSettings(s);
    refs::Read(s, "songTxt", r, songTxt);
    refs::ReadList(s, "speedBtns", r, speedBtns);
    refs::ReadList(s, "fromBtns", r, fromBtns);
    refs::Read(s, "playBtn", r, playBtn);
    refs::Read(s, "cancelBtn", r, cancelBtn);
}

}  // namespace game
