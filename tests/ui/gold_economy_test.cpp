// Gold and the shipped song table: the gold window pays for a video, and a new player can unlock
// every shipped song by playing and watching videos.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "WindowTestUtil.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "ui/windows/ADGoldUI.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/SongUI.h"

namespace {

using game::AdsState;
using Action = game::SongUI::StartAction;

class GoldEconomyTest : public WindowTest {
protected:
    game::SongUI* Entry(game::MainUI* main, int id) {
        std::vector<game::SongUI*> entries;
        main->songRoot->gameObject()->GetComponentsInChildren(entries, true);
        for (auto* e : entries)
            if (e->musicRes && e->musicRes->id == id) return e;
        return nullptr;
    }
};

// The window's offer, its reports and its text follow the video's outcome.
TEST_F(GoldEconomyTest, GoldWindowPaysForAWatchedVideoOnly) {
    player->SetGold(5);
    player->EnterStageID = 4;
    auto* w = dynamic_cast<game::ADGoldUI*>(ui->Open("ADGoldUI"));
    ASSERT_NE(w, nullptr) << "the gold window is its own class";
    const int reward = w->rewardGold;
    ASSERT_GT(reward, 0);
    EXPECT_EQ(w->infoTxt->text(), "You have 5 gold.\nWatch a video to get " + std::to_string(reward) + " gold.");

    struct Case {
        AdsState answer;
        int gold;
        bool waitingOpen;  // the "ADLoadingUI" window after the answer
        bool finished;     // the advert-finished report went out
    };
    int expected = 5;
    for (Case c : {Case{AdsState::NotLoaded, 0, true, false}, Case{AdsState::Close, 0, false, false},
                   Case{AdsState::Rewarded, reward, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        services.reports.clear();
        w->OnVideoClick();
        EXPECT_EQ(services.videoScenes.back(), game::AdsSceneIds::moneyAD);
        ASSERT_NE(ui->FindUIObject<game::ADLoadingUI>("ADLoadingUI"), nullptr);
        services.Answer(AdsState::Open);
        EXPECT_FALSE(ui->FindUIObject<game::ADLoadingUI>("ADLoadingUI")->ClockRunning());
        services.Answer(c.answer);
        expected += c.gold;
        EXPECT_EQ(player->DB().gold, expected);
        auto* waiting = ui->FindUIObject<game::ADLoadingUI>("ADLoadingUI");
        EXPECT_EQ(waiting != nullptr && !waiting->HasClose(), c.waitingOpen);
        std::vector<FakeUiServices::Report> want{{"click", 4, "ADGold"}};
        if (c.finished) want.push_back({"adFinish", 4, "ADGold"});
        EXPECT_EQ(services.reports, want);
        if (waiting) ui->Close("ADLoadingUI");
        Step();
    }
    EXPECT_EQ(w->infoTxt->text(), "You have " + std::to_string(5 + reward) + " gold.\nWatch a video to get " +
                                      std::to_string(reward) + " gold.");
    EXPECT_TRUE(player->needSaveData) << "earned gold is saved";
}

// A new player walks the shipped song table taking whatever each song's entry offers: a free play, a
// video, a price paid with gold from the gold window's videos, or waiting while it is locked. Every
// play is a best run (all three crowns). In the end every song plays without paying anything.
TEST_F(GoldEconomyTest, NewPlayerCanUnlockEveryShippedSong) {
    std::ifstream in(TILES_SOURCE_DIR "/content/Resources/Table/Music.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(tables->MusicTable.ReadFromString("Table/Music", text.str(), false));
    ASSERT_GT(tables->MusicTable.ItemCount(), 0);
    ASSERT_EQ(player->DB().gold, 15);

    auto* goldWindow = dynamic_cast<game::ADGoldUI*>(ui->Open("ADGoldUI"));
    ASSERT_NE(goldWindow, nullptr);
    const int reward = goldWindow->rewardGold;
    ui->Close("ADGoldUI");
    Step();
    ASSERT_GT(reward, 0) << "a video must pay something";

    int plays = 0, songVideos = 0, goldVideos = 0;
    std::set<int> played;
    for (bool progressed = true; progressed;) {
        progressed = false;
        auto* main = dynamic_cast<game::MainUI*>(ui->Open("MainUI"));
        ASSERT_NE(main, nullptr);
        for (const game::Music_TableItem* row : tables->MusicTable.Items()) {
            game::SongUI* e = Entry(main, row->id);
            ASSERT_NE(e, nullptr);
            const Action a = e->Action();
            if (a == Action::Locked || (a == Action::Normal && played.count(row->id))) continue;
            if (a == Action::Video) ++songVideos;
            if (a == Action::Gold) {
                while (!player->CostGold(row->open_value)) {
                    player->AddGold(reward);  // what the gold window's watched video pays
                    ++goldVideos;
                    ASSERT_LT(goldVideos, 1000) << "gold never reaches " << row->open_value;
                }
            }
            ASSERT_TRUE(player->EnterStage(row->id));
            player->FinishStage(true, 1000, 6);
            played.insert(row->id);
            ++plays;
            ASSERT_LT(plays, 500) << "a song never stops asking";
            progressed = true;
        }
        ui->Close("MainUI");
        Step();
    }
    auto* main = dynamic_cast<game::MainUI*>(ui->Open("MainUI"));
    for (const game::Music_TableItem* row : tables->MusicTable.Items())
        EXPECT_EQ(Entry(main, row->id)->Action(), Action::Normal) << "song " << row->id << " " << row->name;
    RecordProperty("plays", plays);
    RecordProperty("songVideos", songVideos);
    RecordProperty("goldVideos", goldVideos);
}

}  // namespace
