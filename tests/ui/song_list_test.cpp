// The song list: each open type's start face and action with enough and too little gold, stars or
// crowns and with a video ready or not; the focus scroll; the login bar and percentages; the
// recommendation window; the tip toast.
#include <gtest/gtest.h>

#include <fstream>

#include "WindowTestUtil.h"
#include "battle/PlayHistory.h"
#include "engine/core/Transform.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "ui/anim/ScriptAnimBase.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/windows/LoginUI.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/NewSongUI.h"
#include "ui/windows/ResLoadingUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/TipsUI.h"

namespace {

using game::AdsState;
using Action = game::SongUI::StartAction;

// Opens the real song list over the test's tables and reads each row through its SongUI. Records,
// gold and thresholds are set on the player and the tables, and the tests compare the action a row
// chooses with the faces it shows.
class SongListTest : public WindowTest {
protected:
    game::MainUI* OpenMain() {
        auto* main = dynamic_cast<game::MainUI*>(ui->Open("MainUI"));
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // only recorded here and the caller gets null.
        EXPECT_NE(main, nullptr);
        return main;
    }
    std::vector<game::SongUI*> Entries(game::MainUI* main) {
        std::vector<game::SongUI*> out;
        // The flag true also collects entries on inactive objects, so a hidden row is still found
        // and counted.
        main->songRoot->gameObject()->GetComponentsInChildren(out, true);
        return out;
    }
    game::SongUI* Entry(game::MainUI* main, int id) {
        for (auto* e : Entries(main))
            if (e->musicRes && e->musicRes->id == id) return e;
        // Rows without a song are skipped above, and an id with no row gives null, which callers
        // check or rely on not happening.
        return nullptr;
    }
    // An unset reference counts as hidden. Only the object's own flag is read, so a hidden parent
    // does not matter.
    static bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }
    // Joins the names of all start faces that are showing. Two at once would read "playgold" and
    // none would read as empty, so comparing with one word also proves that the others are hidden.
    std::string Face(game::SongUI* e) {
        return std::string(Shown(e->playBtn) ? "play" : "") + (Shown(e->adBtn) ? "ad" : "") +
               (Shown(e->goldBtn) ? "gold" : "") + (Shown(e->lockObj) ? "lock" : "");
    }
};

// Without any record, a song's open type alone decides its action. The numbers below are ids in
// the test's song table: song 2 costs gold, 3 and 6 need a video, 5 needs stars, and the rest play
// at once with the badge for a newly unlocked song.
TEST_F(SongListTest, NewPlayerSeesEveryOpenTypeAsSpecified) {
    game::MainUI* main = OpenMain();
    EXPECT_EQ(main->starTxt->text(), "0");
    ASSERT_EQ(Entries(main).size(), 7u);
    struct Want {
        int id;
        Action action;
        std::string face;
        bool badge;
    };
    for (const Want& w : {Want{1, Action::Normal, "play", true}, Want{2, Action::Gold, "gold", false},
                          Want{3, Action::Video, "ad", false}, Want{4, Action::Normal, "play", true},
                          Want{5, Action::Locked, "lock", false}, Want{6, Action::Video, "ad", false},
                          Want{7, Action::Normal, "play", true}}) {
        SCOPED_TRACE(w.id);
        game::SongUI* e = Entry(main, w.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Action(), w.action);
        EXPECT_EQ(Face(e), w.face);
        EXPECT_EQ(Shown(e->newUnlockFlag), w.badge);
        EXPECT_EQ(e->from, "MainList");
    }
    // The price and the missing stars both come from the row's open value: 100 gold for song 2,
    // three stars for song 5.
    EXPECT_EQ(Entry(main, 2)->priceTxt->text(), "100");
    EXPECT_EQ(Entry(main, 5)->unlockTxt->text(), "3");
    EXPECT_FALSE(Entry(main, 5)->startBtn->interactable());
    EXPECT_FALSE(Shown(Entry(main, 5)->btnEffect));
    // Seven songs take the places 0 to 6, so an element that stays last has index 7.
    EXPECT_EQ(main->listEnd->transform().GetSiblingIndex(), 7) << "the trailing element stays last";
}

// The records are written before the list opens, so the rows read them when they are filled. A
// complete record of 6 medals makes a gold or a video song play without its price, while 5 medals
// leave song 6 asking for its video.
TEST_F(SongListTest, RecordsDecideTheFace) {
    Record(1, 3, true, 0, 900);   // unlocked, never entered: badge
    Record(2, 6, false);          // gold song complete: plays free
    Record(6, 5, false);          // once-video with 5 medals: still a video
    Record(3, 6, false);          // video song with 6 medals: plays
    game::MainUI* main = OpenMain();
    EXPECT_EQ(Entry(main, 1)->Action(), Action::Normal);
    EXPECT_TRUE(Shown(Entry(main, 1)->newUnlockFlag));
    EXPECT_EQ(Entry(main, 1)->sorceTxt->text(), "900");
    EXPECT_EQ(Entry(main, 2)->Action(), Action::Normal);
    EXPECT_EQ(Entry(main, 6)->Action(), Action::Video);
    EXPECT_EQ(Entry(main, 3)->Action(), Action::Normal);
    EXPECT_FALSE(Shown(Entry(main, 3)->newUnlockFlag)) << "entered before";
    // 3 + 3 + 3 + 2 stars (records clamp at 3) is above the star song's 3: playable.
    EXPECT_EQ(Entry(main, 5)->Action(), Action::Normal);
}

// The best run counts and not the latest. Song 1 has 91.5, then 97.256, then 80.0, so it shows
// 97.256 rounded to two places.
TEST_F(SongListTest, EachSongShowsItsBestAccuracyFromThePlayHistory) {
    Record(1, 3, true, 1, 900);
    Record(4, 1, true, 1, 50);
    auto entry = [](int32_t song, double accuracy) {
        game::PlayHistoryEntry e;
        // All entries share one time, so the result cannot depend on sorting by time.
        e.time = "2026-12-25T18:00:00Z";
        e.songId = song;
        e.accuracy.accuracy = accuracy;
        return e;
    };
    std::string error;
    for (const auto& e : {entry(1, 91.5), entry(1, 97.256), entry(1, 80.0), entry(4, 42.0)})
        ASSERT_TRUE(game::PlayHistory::Append(dataDir.string(), e, error)) << error;
    {
        // A crash while the last line was written: the rows still show what was read.
        std::ofstream torn(game::PlayHistory::PathIn(dataDir.string()), std::ios::app);
        torn << "{\"time\": \"2026-12-25T18:05:00Z\", \"songId\": 4, \"acc";
    }
    game::MainUI* main = OpenMain();
    auto accuracy = [&](int id) -> std::string {
        // The accuracy text is looked up by name next to the score text. A missing object and a
        // hidden one both give an empty string, since either way the player sees no accuracy.
        engine::GameObject* go = Entry(main, id)->sorceTxt->gameObject()->parent()->Find("BestAccuracyTxt");
        if (!go || !go->activeSelf()) return "";
        return go->GetComponent<engine::Text>()->text();
    };
    EXPECT_EQ(Entry(main, 1)->sorceTxt->text(), "900");
    EXPECT_EQ(accuracy(1), "ACC 97.26%");
    EXPECT_EQ(accuracy(4), "ACC 42.00%");
    EXPECT_EQ(accuracy(7), "") << "never finished: no accuracy shown";
}

// The two records add up to 2 stars, from 2 and 0. A threshold of 2 opens the song and a threshold
// of 3 keeps it locked.
TEST_F(SongListTest, StarThresholdIsInclusive) {
    Record(1, 2, true);
    Record(4, 0, true);
    // This changes the row in the loaded table itself. The list is closed and stepped once before
    // the second value, so the rows are filled again from the changed table.
    tables->MusicTable.GetItemByID(5)->open_value = 2;
    EXPECT_EQ(Entry(OpenMain(), 5)->Action(), Action::Normal);
    ui->Close("MainUI");
    Step();
    tables->MusicTable.GetItemByID(5)->open_value = 3;
    EXPECT_EQ(Entry(OpenMain(), 5)->Action(), Action::Locked);
}

// One gold too little and exactly the price are the two sides of the limit. With 99 the click
// opens the gold window and leaves the mask off, so no song starts. With 100 the price is taken
// down to 0 and song 2 is entered.
TEST_F(SongListTest, GoldSongCostsItsPriceOrOpensTheGoldWindow) {
    game::MainUI* main = OpenMain();
    player->SetGold(99);
    Entry(main, 2)->startBtn->onClick.Invoke();
    EXPECT_EQ(player->DB().gold, 99) << "nothing spent";
    EXPECT_TRUE(ui->Find("ADGoldUI") && ui->Find("ADGoldUI")->HasOpen());
    EXPECT_FALSE(main->mask->activeSelf());
    player->SetGold(100);
    Entry(main, 2)->startBtn->onClick.Invoke();
    EXPECT_EQ(player->DB().gold, 0);
    EXPECT_TRUE(main->mask->activeSelf());
    EXPECT_EQ(player->EnterStageID, 2);
}

// Walks the same row through three clicks: no video available, a video closed early, and a video
// watched to its reward. Only the last one sets EnterStageID and shows the mask. The steps between
// the clicks let the waiting window finish closing.
TEST_F(SongListTest, VideoSongStartsOnlyWhenTheVideoRewards) {
    game::MainUI* main = OpenMain();
    game::SongUI* e = Entry(main, 3);
    e->startBtn->onClick.Invoke();
    EXPECT_EQ(services.videoScenes, std::vector<int>{1});
    // The click is reported with the song's own id, while EnterStageID is still 0 at this point.
    EXPECT_EQ(services.reports.front(), (FakeUiServices::Report{"click", 3, "ADUnlock"}));
    auto* waiting = ui->FindUIObject<game::ADLoadingUI>("ADLoadingUI");
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->ClockRunning());
    services.Answer(AdsState::NotLoaded);  // no video: the give-up button, no start
    EXPECT_TRUE(waiting->closeRoot->activeSelf());
    EXPECT_EQ(player->EnterStageID, 0);
    // The give-up button closes the waiting window, which clears the way for the next click to
    // open it again.
    waiting->OnButtonClick();
    Step();

    e->startBtn->onClick.Invoke();
    // Fetched again because the window was closed in between and the old pointer may no longer be
    // the open one.
    waiting = ui->FindUIObject<game::ADLoadingUI>("ADLoadingUI");
    services.Answer(AdsState::Open);
    // Once the video is on screen the clock stops, so a long video cannot bring up the give-up
    // button.
    EXPECT_FALSE(waiting->ClockRunning());
    EXPECT_FALSE(waiting->closeRoot->activeSelf());
    services.Answer(AdsState::Close);  // closed early: no start
    EXPECT_EQ(player->EnterStageID, 0);
    Step();

    e->startBtn->onClick.Invoke();
    services.Answer(AdsState::Rewarded);
    EXPECT_EQ(player->EnterStageID, 3);
    EXPECT_TRUE(main->mask->activeSelf());
    EXPECT_EQ(services.reports.back(), (FakeUiServices::Report{"adFinish", 3, "ADUnlock"}));
    EXPECT_FALSE(ui->Find("ADLoadingUI")->HasOpen());
}

TEST_F(SongListTest, WaitingWindowShowsGiveUpAfterItsDuration) {
    auto* waiting = dynamic_cast<game::ADLoadingUI*>(ui->Open("ADLoadingUI"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->closeRoot->activeSelf());
    backend->SetStep(0.1);
    // At 0.1 s a step, ten steps make a second. This stops half a second before the duration ends,
    // and the next 20 steps go 1.5 s past it, so a frame more or less and rounding in the summed
    // time do not matter.
    Step(10 * waiting->duration - 5);
    EXPECT_FALSE(waiting->closeRoot->activeSelf());
    Step(20);
    EXPECT_TRUE(waiting->closeRoot->activeSelf());
}

// Scrolling works from the song's place in the list. Each of the three rows above song 4 adds its
// height and one spacing, then the top padding and the window's own offset are added.
TEST_F(SongListTest, FocusScrollBringsTheEnteredSongIntoView) {
    player->EnterStageID = 4;  // index 3
    game::MainUI* main = OpenMain();
    auto* list = main->songRoot.get();
    const float h = Entries(main)[3]->rectTransform()->rect().height;
    const float want = main->focusOffset + (h + list->spacing) * 3 + list->paddingTop;
    EXPECT_FLOAT_EQ(list->rectTransform()->anchoredPosition.y, want);
    ui->Close("MainUI");
    Step();
    // The first row is a case of its own: the sum above would give the offset plus the padding,
    // but the list has to stay at 0.
    player->EnterStageID = 1;  // index 0: no scroll
    EXPECT_FLOAT_EQ(OpenMain()->songRoot->rectTransform()->anchoredPosition.y, 0);
}

// Each update covers a tenth of what is left, so towards 0.75 the bar shows 0.075, 0.1425 and then
// 0.20325.
TEST_F(SongListTest, LoginBarEasesTowardsItsTarget) {
    auto* login = dynamic_cast<game::LoginUI*>(ui->Open("LoginUI"));
    ASSERT_NE(login, nullptr);
    login->SetProcess(3, 4);
    float expect = 0;
    for (int i = 0; i < 3; ++i) {
        ui->Update();
        expect = expect + (0.75f - expect) * 0.1f;
        EXPECT_FLOAT_EQ(login->curProcess, expect);
    }
    EXPECT_EQ(login->processTxt->text(), game::FormatPercent(expect));
    // The gap shrinks by a factor of 0.9 each time and is below 0.01 after about 41 updates, so
    // 200 are plenty. There the bar stops moving, which is why it stays a little short of the
    // target.
    for (int i = 0; i < 200; ++i) ui->Update();
    EXPECT_LE(0.75f - login->curProcess, 0.01f);
    EXPECT_GT(0.75f - login->curProcess, 0.0f) << "settles just below the target";
    float settled = login->curProcess;
    ui->Update();
    EXPECT_EQ(login->curProcess, settled);
    // More files done than expected is cut to a full bar.
    login->SetProcess(5, 4);
    EXPECT_EQ(login->targetProcess, 1.0f);
    login->SetProcess(0, 1);
    // Dividing 0 by 0 would give no usable number, so a total of zero has to be handled apart. The
    // call before it puts the target at 0, which shows that the 1 is newly set and not left over.
    login->SetProcess(0, 0);
    EXPECT_EQ(login->targetProcess, 1.0f) << "a one-file update ends with (0, 0): done";
}

// Percentages are rounded to whole numbers, so 0.4 percent shows as 0 and 45.6 as 46. The download
// bar limits its value before use, so 1.3 fills the image to 1 and the text agrees with it.
TEST_F(SongListTest, PercentFormatAndDownloadBar) {
    EXPECT_EQ(game::FormatPercent(0.5f), "50%");
    EXPECT_EQ(game::FormatPercent(0.004f), "0%");
    EXPECT_EQ(game::FormatPercent(0.456f), "46%");
    EXPECT_EQ(game::FormatPercent(0.455f), "46%") << "halves away from zero";
    EXPECT_EQ(game::FormatPercent(1.0f), "100%");
    auto* res = dynamic_cast<game::ResLoadingUI*>(ui->Open("ResLoadingUI"));
    ASSERT_NE(res, nullptr);
    res->SetProcess(1.3f);
    EXPECT_EQ(res->loadImg->fillAmount(), 1.0f);
    EXPECT_EQ(res->percentTxt->text(), "100%");
}

TEST_F(SongListTest, RecommendationOpensEarnedSongsOrClosesAtOnce) {
    // The window decides while it opens that it has nothing to offer, so Open gives back null, and
    // after one step it is gone from the list of windows.
    EXPECT_EQ(ui->Open("NewSongUI"), nullptr) << "nothing earned: closes itself";
    Step();
    EXPECT_TRUE(ui->windows.empty());
    // One complete run reaches both thresholds at once, three stars for song 5 and two crowns for
    // song 7. Opening the window then also marks these two songs as unlocked.
    Record(1, 6, true);  // 3 stars, 3 crowns
    auto* rec = dynamic_cast<game::NewSongUI*>(ui->Open("NewSongUI"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->offered, 2);  // the star song (3) and the crown song (2)
    EXPECT_TRUE(player->IsStageUnlock(5));
    EXPECT_TRUE(player->IsStageUnlock(7));
    std::vector<game::SongUI*> items;
    rec->songRoot->GetComponentsInChildren(items, true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->from, "Recommend");
    // The 9 matches none of the offered songs, so the report below shows that a click from the
    // recommendation carries the stage entered last and not the song being started.
    player->EnterStageID = 9;
    items[0]->StartNormal();
    EXPECT_EQ(services.reports.front(), (FakeUiServices::Report{"click", 9, "Recommend"}));
}

// Steps are a quarter of a second. The first tip would close after 1 s, but the second arrives at
// 0.5 s. Three steps later 1.25 s have passed since the first tip and only 0.75 s since the
// second, so the toast is still up. Four more steps make 1.75 s, enough for the second close and
// its animation.
TEST_F(SongListTest, TipToastClosesByItselfAndASecondTipCancelsTheClose) {
    auto* tips = game::TipsUI::GetOrCreate();
    ASSERT_NE(tips, nullptr);
    Step();
    EXPECT_FALSE(tips->IsShown()) << "hidden once it starts";
    backend->SetStep(0.25);
    tips->ShowTip({"Saved!", true, true, 1.0f});
    EXPECT_TRUE(tips->IsShown());
    EXPECT_TRUE(tips->mask->activeSelf());
    Step(2);
    tips->ShowTip({"Again", false, true, 1.0f});
    // The second tip asks for no mask, so the one put up by the first must be taken down again and
    // not just left as it was.
    EXPECT_FALSE(tips->mask->activeSelf());
    Step(3);
    EXPECT_TRUE(tips->IsShown()) << "the first close was cancelled";
    Step(4);
    EXPECT_FALSE(tips->IsShown());
    tips->ShowTip({"Now", false, true, 0.0f});
    EXPECT_TRUE(tips->closeTween->isPlay) << "duration 0 starts the closing animation at once";
    engine::Object::DestroyImmediate(tips->gameObject());
}

}  // namespace
