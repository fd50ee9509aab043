/*
 * Fills one row of the song list and starts its song. Init shows the song's data, then picks a
 * start action from the damage check, the saved unlock state and the table's open type, in that
 * order. The action decides which face the start button wears and which Start method its click
 * runs. StartNormal and StartGold go through StartSong, while StartVideo starts the game from the
 * advert's callback. Listeners are cleared before they are added, and the practice button and
 * accuracy text are made once and then reused, so Init can run again on the same row.
 */
#include "ui/windows/SongUI.h"

#include <algorithm>
#include <charconv>

#include "battle/PlayHistory.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/system/Paths.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/Text.h"
#include "tables/TableMgr.h"
#include "progress/PlayerDataMgr.h"
#include "tables/Music_TableItem.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/windows/ConfirmUI.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/MedalUISetter.h"
#include "ui/windows/TextFit.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

namespace {
// A reference that yields null is skipped, so a row template may leave out a text.
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* p = t.get()) p->SetText(s);
}
// Looked up afresh at each call, because the advert's callbacks come later, when the window may be
// gone. Callers have to test for null.
ADLoadingUI* WaitingWindow() {
    return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<ADLoadingUI>("ADLoadingUI") : nullptr;
}
void CloseWaitingWindow() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close("ADLoadingUI");
}
}  // namespace

void SongUI::Init(const Music_TableItem* row, MainUI* main) {
    // Only the pointer is kept, so the table row has to outlive its use here. Null is stored too:
    // listeners left from an earlier song then find no musicRes and start nothing.
    musicRes = row;
    if (!row) return;
    mainUI = engine::Ref<MainUI>(main);
    // Handed to StartGame as the origin of the start. A row made without a MainUI counts as a
    // recommendation.
    from = main ? "MainList" : "Recommend";
    ShowTitleAndDifficulty(*row);
    SetIcon();
    SetSelected(false);
    // A tap on the card (beside its buttons) selects the song and plays its preview.
    if (auto* card = GetComponent<engine::Button>(); card && card != startBtn.get()) {
        // Not done when the card's own button is also the start button: that click belongs to the
        // start action, whose set-up below clears the listeners again.
        card->onClick.RemoveAllListeners();
        card->onClick.AddListener([this] {
            if (auto* m = mainUI.get()) m->SelectSong(this);
        });
    }
    if (auto* b = removeBtn.get()) {
        // The listener is added for built-in songs as well, but their button is hidden and
        // AskRemove tests IsLocal again.
        b->gameObject()->SetActive(row->IsLocal());
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { AskRemove(); });
    }

    PlayerDataMgr* player = PlayerDataMgr::singleton();
    // Null for a song without a record, which then shows a score of 0 and no medals. The pointer
    // is used only while Init runs; no listener keeps it.
    const StageData* stage = player ? player->GetStageData(row->id) : nullptr;
    SetText(sorceTxt, std::to_string(stage ? stage->maxScore : 0));
    ShowBestAccuracy(row->id);
    if (auto* m = medalSetter.get()) m->SetMedal(stage ? stage->stars : 0);

    refs::SetActive(newUnlockFlag, false);
    refs::SetActive(lockObj, false);
    // The damaged, gold and locked paths never reach Attach, so a practice button made for an
    // earlier song has to be hidden here.
    ShowPractice(false);
    // A song whose files are damaged cannot be played: it says so instead of opening an empty battle.
    if (UiServices::Get().IsDamaged(row->perfab())) {
        // Takes the place of the composer that ShowTitleAndDifficulty has just written. This test
        // comes before the unlock tests, so even an unlocked song is stopped by it.
        SetText(singerTxt, "Song files are damaged");
        refs::SetActive(playBtn, false);
        refs::SetActive(adBtn, false);
        refs::SetActive(goldBtn, false);
        refs::SetActive(btnEffect, false);
        refs::SetActive(lockObj, true);
        SetText(unlockTxt, "");
        action_ = StartAction::Unavailable;
        if (auto* b = startBtn.get()) {
            b->onClick.RemoveAllListeners();
            b->SetInteractable(false);
        }
        return;
    }
    // A song met before plays as it is, with the new-song badge until it was first entered.
    auto known = [&] {
        // Reads stage without a test, so known() may be called only where stage is not null. With
        // enterTimes 0 the badge shows, from 1 on it does not.
        refs::SetActive(newUnlockFlag, stage->enterTimes <= 0);
        Attach(StartAction::Normal);
    };
    // The saved unlock wins over the table's open type, so an unlocked song never asks for a
    // video, gold or stars again.
    if (stage && stage->isUnlock) {
        known();
        return;
    }
    switch (row->open_type) {
        case MusicOpenType::Vedio:
        case MusicOpenType::VedioOnce:
            // Both video types are treated alike: the record's own flag opens the song, otherwise
            // the button offers the video.
            if (stage && stage->IsVedioOnceUnlock()) known();
            else Attach(StartAction::Video);
            return;
        case MusicOpenType::Gold:
            if (stage && stage->IsVedioOnceUnlock()) {
                known();
                return;
            }
            // Wired by hand instead of through Attach, which hides goldBtn and gives StartVideo to
            // every action other than Normal.
            SetText(priceTxt, std::to_string(row->open_value));
            refs::SetActive(playBtn, false);
            refs::SetActive(adBtn, false);
            refs::SetActive(goldBtn, true);
            action_ = StartAction::Gold;
            if (auto* b = startBtn.get()) {
                b->onClick.RemoveAllListeners();
                b->onClick.AddListener([this] { StartGold(); });
            }
            return;
        case MusicOpenType::Star:
            // Having exactly the needed stars is enough: with open_value 30, a total of 29 stays
            // locked and 30 goes on to the default case. Without player data the song counts as
            // locked.
            if (!player || player->GetTotalStarCount() < row->open_value) {
                refs::SetActive(adBtn, false);
                refs::SetActive(goldBtn, false);
                refs::SetActive(playBtn, false);
                refs::SetActive(lockObj, true);
                SetText(unlockTxt, std::to_string(row->open_value));
                refs::SetActive(btnEffect, false);
                action_ = StartAction::Locked;
                if (auto* b = startBtn.get()) {
                    b->onClick.RemoveAllListeners();
                    b->SetInteractable(false);
                }
                return;
            }
            [[fallthrough]];
        default:
            // The badge is set directly because known() would read the null stage.
            if (!stage) {
                refs::SetActive(newUnlockFlag, true);
                Attach(StartAction::Normal);
            } else {
                known();
            }
            return;
    }
}

void SongUI::ShowTitleAndDifficulty(const Music_TableItem& row) {
    TableMgr* tables = TableMgr::singleton();
    const SongInfo_TableItem* info = tables ? tables->SongInfoTable.GetItemByID(row.id) : nullptr;
    // Without the tables the row's raw name and singer are shown.
    const std::string title = tables ? tables->DisplayTitle(row) : row.name;
    SetText(nameTxt, title);
    // titleSize_ holds the template's size, so a title shrunk for one song is not the starting
    // point for the next. With a width of 300 and a template size of 30, 20 letters give 300 /
    // 11.2, cut to 26; 40 letters give 13, raised to the floor of 20.
    if (engine::Text* t = nameTxt.get()) FitOnOneLine(*t, titleSize_);
    SetText(singerTxt, tables ? tables->DisplayComposer(row) : row.singer);
    // Set before the test for the marks object, so DifficultyShown answers even when the template
    // has none. A song without info gets 0, which hides the marks and their label.
    marks_ = info ? DifficultyMarks(info->tilesPerSecond) : 0;
    engine::GameObject* marks = difficulty.get();
    if (!marks) return;
    marks->SetActive(marks_ > 0);
    // The label is a sibling of the marks, not a child, so hiding the marks does not hide it.
    if (engine::GameObject* label = marks->parent() ? marks->parent()->Find("LevelLabel") : nullptr) label->SetActive(marks_ > 0);
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* mark = marks->Find("M" + std::to_string(i));
        auto* img = mark ? mark->GetComponent<engine::Image>() : nullptr;
        // With marks_ at 3, M0 to M2 are lit and M3 and M4 stay faint.
        if (img) img->SetColor(i < marks_ ? engine::Color{1.0f, 0.83f, 0.36f, 1.0f} : engine::Color{1, 1, 1, 0.2f});
    }
}

void SongUI::SetSelected(bool on) { refs::SetActive(selectedObj, on); }

void SongUI::ShowBestAccuracy(int songId) {
    engine::Text* score = sorceTxt.get();
    engine::GameObject* parent = score ? score->gameObject()->parent() : nullptr;
    if (!parent) return;
    // Looked up by name, so the text is built on the first call and only rewritten on later ones.
    engine::GameObject* go = parent->Find("BestAccuracyTxt");
    if (!go) {
        // Above the best score, on the singer's line and ending where the score's box ends, clear
        // of the start button.
        go = engine::GameObject::CreateUI("BestAccuracyTxt", &parent->transform());
        engine::RectTransform* rect = go->rectTransform();
        const engine::RectTransform* scoreRect = score->gameObject()->rectTransform();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->pivot = {1.0f, 0.5f};
        // The pivot is at the right edge, so x is where the text ends. A centred score box at x
        // 100, y -20 and 80 wide gives 140 and 20.
        rect->anchoredPosition = {scoreRect->anchoredPosition.x + scoreRect->sizeDelta.x / 2, scoreRect->anchoredPosition.y + 40};
        rect->sizeDelta = {120, scoreRect->sizeDelta.y};
        auto* text = go->AddComponent<engine::Text>();
        text->fontSize = 18;
        text->alignment = engine::TextAnchor::MiddleRight;
        text->SetColor(score->color());
    }
    auto* text = go->GetComponent<engine::Text>();
    if (!text) return;
    std::string shown;
    // The best accuracy from the play history, once the song was finished.
    if (std::optional<double> best = PlayHistory::BestAccuracyOf(engine::Paths::persistentDataPath(), songId)) {
        // to_chars writes no terminating zero, hence the string built from the two pointers, and
        // it ignores the locale, so the decimal sign is a point. 97.456 becomes "ACC 97.46%". A
        // number too long for the buffer sets ec and leaves the text empty.
        char digits[32];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *best, std::chars_format::fixed, 2);
        if (ec == std::errc()) shown = "ACC " + std::string(digits, end) + "%";
    }
    text->SetText(shown);
    // Hiding matters on a reused row, where the text may still belong to another song.
    go->SetActive(!shown.empty());
}

// Sets the action, the faces and the click together so that they agree. Meant for Normal and Video
// only, since anything that is not Normal is wired to StartVideo.
void SongUI::Attach(StartAction action) {
    action_ = action;
    ShowPractice(action == StartAction::Normal);
    refs::SetActive(playBtn, action == StartAction::Normal);
    refs::SetActive(adBtn, action == StartAction::Video);
    refs::SetActive(goldBtn, false);
    if (auto* b = startBtn.get()) {
        b->onClick.RemoveAllListeners();
        if (action == StartAction::Normal) b->onClick.AddListener([this] { StartNormal(); });
        else b->onClick.AddListener([this] { StartVideo(); });
    }
}

void SongUI::ShowPractice(bool offered) {
    // Nothing to hide while the button was never made, so rows that are never playable at once do
    // not get one.
    if (!offered && !practiceBtn) return;
    engine::Button* start = startBtn.get();
    engine::GameObject* row = start ? start->gameObject()->parent() : nullptr;
    if (!practiceBtn && row) {
        // A small button under the start button, inside the row.
        engine::GameObject* go = engine::GameObject::CreateUI("PracticeBtn", &row->transform());
        engine::RectTransform* rect = go->rectTransform();
        const engine::RectTransform* startRect = start->gameObject()->rectTransform();
        rect->anchorMin = rect->anchorMax = startRect->anchorMin;
        rect->pivot = {0.5f, 0.5f};
        // Measured from the start button's centre: at y 10 and 60 high, its lower edge is at -20
        // and this centre at -35. Being 24 high, the small button begins at -23, leaving a gap of
        // 3.
        rect->anchoredPosition = {startRect->anchoredPosition.x, startRect->anchoredPosition.y - startRect->sizeDelta.y / 2 - 15};
        rect->sizeDelta = {130, 24};
        go->AddComponent<engine::Image>()->SetColor({0.30f, 0.26f, 0.62f, 1.0f});
        auto* button = go->AddComponent<engine::Button>();
        engine::GameObject* label = engine::GameObject::CreateUI("Label", &go->transform());
        engine::RectTransform* labelRect = label->rectTransform();
        labelRect->anchorMin = {0, 0};
        // Anchors from corner to corner with a zero size make the label as large as the button.
        labelRect->anchorMax = {1, 1};
        labelRect->sizeDelta = {0, 0};
        auto* text = label->AddComponent<engine::Text>();
        text->fontSize = 16;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->SetColor({1, 1, 1, 1});
        text->SetText("Practice");
        // Added once, when the button is made. OpenPractice reads musicRes at the click, so the
        // same listener serves a song given to the row later.
        button->onClick.AddListener([this] { OpenPractice(); });
        practiceBtn = engine::Ref<engine::Button>(button);
    }
    refs::SetActive(practiceBtn, offered);
}

void SongUI::OpenPractice() {
    // The action is tested again at the click, so practice cannot open for a song that is not
    // playable at once.
    if (!musicRes || action_ != StartAction::Normal) return;
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("PracticeUI", UIParam(static_cast<int>(musicRes->id)));
}

void SongUI::SetIcon() {
    if (!iconImg || !musicRes) return;
    const std::string path = "Icon/" + musicRes->name;
    // The callback holds copies of the image reference and the path, not this row, because a
    // download may end after the row is gone.
    engine::Ref<engine::Image> img = iconImg;
    auto show = [img, path] {
        auto texture = UiServices::Get().LoadTexture(path);
        if (auto* i = img.get(); i && texture) i->sprite = engine::SpriteOfTexture(texture);
    };
    if (UiServices::Get().CheckNeedDownload(path)) {
        // Progress may be reported as 1 more than once, and the icon should be loaded once. The
        // flag is shared so that copies of the callback see the same value. A failed download
        // leaves the image as it was.
        auto done = std::make_shared<bool>(false);
        UiServices::Get().StartDownload(
            path,
            [show, done](float progress) {
                if (progress >= 1.0f && !*done) {
                    *done = true;
                    show();
                }
            },
            [](const std::string&) {});
    } else {
        show();
    }
}

void SongUI::StartSong() {
    if (PlayerDataMgr* p = PlayerDataMgr::singleton(); p && musicRes) p->StartGame(musicRes->id, from);
}

void SongUI::StartNormal() {
    if (!mainUI) {
        // Read before StartSong runs, so the report carries the stage id held before this start.
        int entered = PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->EnterStageID : 0;
        UiServices::Get().ReportClickBtn(entered, "Recommend");
    } else {
        mainUI->OnSelectSong();
    }
    StartSong();
}

void SongUI::StartGold() {
    PlayerDataMgr* p = PlayerDataMgr::singleton();
    // Tested before CostGold, so gold is not spent when there is no song to start.
    if (!p || !musicRes) return;
    if (p->CostGold(musicRes->open_value)) {
        if (auto* m = mainUI.get()) m->OnSelectSong();
        StartSong();
    } else if (UIMgr* ui = UIMgr::singleton()) {
        ui->Open("ADGoldUI");
    }
}

void SongUI::StartVideo() {
    if (!musicRes) return;
    // Opened before the advert is requested, so a callback that comes at once already finds the
    // window.
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("ADLoadingUI");
    const int id = musicRes->id;
    UiServices::Get().ReportClickBtn(id, "ADUnlock");
    engine::Ref<SongUI> self(this);
    // The reward may arrive after this row is destroyed, so the callback works from copies of the
    // list reference, the id and the origin.
    engine::Ref<MainUI> main = mainUI;
    const std::string origin = from;
    UiServices::Get().ShowRewardVideoAD(AdsSceneIds::unlockSong, [self, main, id, origin](AdsState state) {
        switch (state) {
            case AdsState::Open:
                if (ADLoadingUI* w = WaitingWindow()) w->CloseClock();
                break;
            case AdsState::Rewarded:
                if (auto* m = main.get()) m->OnSelectSong();
                // Calls StartGame directly, since StartSong would need this row. Only Rewarded
                // starts the song; Close merely shuts the waiting window, and a failed or unloaded
                // advert leaves it open with its warning.
                if (PlayerDataMgr* p = PlayerDataMgr::singleton()) p->StartGame(id, origin);
                UiServices::Get().ReportADFinish(id, "ADUnlock");
                CloseWaitingWindow();
                break;
            case AdsState::Close: CloseWaitingWindow(); break;
            case AdsState::NotLoaded:
            case AdsState::Fail:
                if (ADLoadingUI* w = WaitingWindow()) w->ShowWarning();
                break;
            default: break;
        }
    });
}

void SongUI::AskRemove() {
    if (!musicRes || !musicRes->IsLocal()) return;
    UIMgr* ui = UIMgr::singleton();
    if (!ui) return;
    // The answer comes later, so the confirm action carries the id alone and depends neither on
    // this row nor on musicRes.
    const int id = musicRes->id;
    ui->Open("ConfirmUI", ConfirmUI::DataClass{"Remove \u201c" + musicRes->name + "\u201d?\nIts best score and medals go with it.", "Remove",
                                               [id] { UiServices::Get().RemoveLocalSong(id); }});
}

// Each key equals its member's name. practiceBtn is not read because ShowPractice makes it.
void SongUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    refs::Read(s, "startBtn", r, startBtn);
    refs::Read(s, "nameTxt", r, nameTxt);
    refs::Read(s, "singerTxt", r, singerTxt);
    refs::Read(s, "sorceTxt", r, sorceTxt);
    refs::Read(s, "priceTxt", r, priceTxt);
    refs::Read(s, "unlockTxt", r, unlockTxt);
    refs::Read(s, "iconImg", r, iconImg);
    refs::Read(s, "playBtn", r, playBtn);
    refs::Read(s, "adBtn", r, adBtn);
    refs::Read(s, "goldBtn", r, goldBtn);
    refs::Read(s, "btnEffect", r, btnEffect);
    refs::Read(s, "newUnlockFlag", r, newUnlockFlag);
    refs::Read(s, "lockObj", r, lockObj);
    refs::Read(s, "medalSetter", r, medalSetter);
    refs::Read(s, "removeBtn", r, removeBtn);
    refs::Read(s, "difficulty", r, difficulty);
    refs::Read(s, "selectedObj", r, selectedObj);
}

}  // namespace game
