/*
 * Drives a real PlayerDataMgr with fake windows and a fake download check, so gold, unlocking,
 * saving and starting a song can be tested with no window drawn and no song fetched. The fixture
 * starts a new player on a seven-song table and registers two scenes that only count how often
 * they are built. A flow test calls the manager, lets frames pass so that scene changes can
 * happen, then plays the part of the window or the downloader by calling the callbacks the fakes
 * stored. Saving tests read the files back from disk, once the writer thread has been waited for.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <climits>

#include "engine/EngineFixture.h"
#include "engine/core/Scene.h"
#include "engine/system/Device.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "progress/ProgressTestUtil.h"
#include "tables/TableMgr.h"

namespace {

using engine::LogLevel;
using game::Models;
using game::MusicOpenType;
using game::PlayerDataMgr;

// Records what the manager asks for and runs no callback itself, so a test decides when a window
// finishes, fails or closes. The order of closing one window and opening the next cannot be seen
// afterwards, so two flags copy resLoadingOpen at the moment the warning or the waiting window
// opens.
class FakeFlowUI : public game::IPlayerFlowUI {
public:
    int resLoadingOpened = 0;
    std::vector<float> progress;
    // Filled by both OpenBattleLoading and OpenBattleLoadingAfter. A test that cares which one was
    // used must look at battleLoadingAfterOpened or awaited.
    std::function<void()> battleLoadingEntry;
    std::string warning;
    std::function<void()> warningClose;

    bool resLoadingOpen = false;
    bool resLoadingOpenAtWarning = false;

    void OpenResLoading() override {
        ++resLoadingOpened;
        resLoadingOpen = true;
    }
    void ShowResLoadingProgress(float p) override { progress.push_back(p); }
    void CloseResLoading() override { resLoadingOpen = false; }
    void OpenBattleLoading(std::function<void()> entryStep) override { battleLoadingEntry = std::move(entryStep); }
    // The window that waits for a song read ahead: what it waits for, and whether the download window
    // was still drawn over it.
    int battleLoadingAfterOpened = 0;
    std::shared_ptr<game::ISongPreload> awaited;
    std::function<void()> loadFailed;
    bool resLoadingOpenAtBattleLoading = false;
    void OpenBattleLoadingAfter(std::shared_ptr<game::ISongPreload> preload, std::function<void()> entryStep,
                                std::function<void()> onFailed) override {
        ++battleLoadingAfterOpened;
        resLoadingOpenAtBattleLoading = resLoadingOpen;
        awaited = std::move(preload);
        battleLoadingEntry = std::move(entryStep);
        loadFailed = std::move(onFailed);
    }
    void OpenWarning(const std::string& text, std::function<void()> onClose) override {
        warning = text;
        resLoadingOpenAtWarning = resLoadingOpen;
        // An empty onClose is stored as it is, which lets a test tell a warning that only informs
        // from one that leads somewhere.
        warningClose = std::move(onClose);
    }
};

// Stays in Reading for good, so the wait never ends by itself; the test ends it through
// battleLoadingEntry or loadFailed.
class FakeSongPreload : public game::ISongPreload {
public:
    State Poll() override { return State::Reading; }
    void Wait() override {}
};

// Download transfers nothing and returns at once, keeping the callbacks. The test then reports
// progress or an error whenever it likes, even several times.
class FakeDownloads : public game::ISongDownloadCheck {
public:
    bool need = false;
    // What Preload hands out, and how often it was asked.
    std::shared_ptr<game::ISongPreload> preload;
    int preloads = 0;
    // Gives null unless the test filled preload, so the tests that leave it alone cover a start
    // with no song being read ahead.
    std::shared_ptr<game::ISongPreload> Preload(const std::string&) override {
        ++preloads;
        return preload;
    }
    std::string asked;
    std::function<void(float)> onProgress;
    std::function<void(const std::string&)> onError;

    bool NeedDownload(const std::string& resPath) override {
        asked = resPath;
        return need;
    }
    void Download(const std::string&, std::function<void(float)> p, std::function<void(const std::string&)> e) override {
        onProgress = std::move(p);
        onError = std::move(e);
    }
};

class PlayerDataMgrTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The store left by an earlier test is dropped and the path set before the manager's Init
        // runs, so that loading and saving use this test's folder.
        Models::ResetInstanceForTests();
        Models::SetPersistentDataPath((dataDir / "save").string());
        tables = std::make_unique<game::TableMgr>();
        // Songs of every open type: None, Gold, Vedio, Random, Star, VedioOnce, Crown.
        const std::string music =
            "id\tname\topen_type\topen_value\tsinger\tbasebeat\n"
            "int\tstring\tint\tint\tstring\tfloat\n"
            "id\tname\ttype\tvalue\tsinger\tbeat\n"
            "1\tfirst\t0\t0\ts\t1\n"
            "2\tgold\t2\t100\ts\t1\n"
            "3\tvideo\t1\t0\ts\t1\n"
            "4\trandom\t3\t0\ts\t1\n"
            "5\tstar\t4\t3\ts\t1\n"
            "6\tonce\t5\t0\ts\t1\n"
            "7\tcrown\t6\t2\ts\t1\n";
        // Three heading rows come before the songs. The ids do not follow the numbers of the open
        // types: song 2 is gold with type 2, but song 3 is video with type 1 and song 4 random
        // with type 3. The check below stops the fixture if type 5 no longer means VedioOnce.
        ASSERT_TRUE(tables->MusicTable.ReadFromString("Table/Music", music, false));
        ASSERT_EQ(tables->MusicTable.GetItemByID(6)->open_type, MusicOpenType::VedioOnce);
        engine::SceneManager::RegisterScene("EmptyScene", [this](engine::Scene&) { ++emptyBuilds; });
        engine::SceneManager::RegisterScene("BattleScene", [this](engine::Scene&) { ++battleBuilds; });
        mgr = std::make_unique<PlayerDataMgr>();
        mgr->Init();
        // Lets the first start's save go out now. Tests rely on starting with needSaveData false
        // and with a save holding 15 gold already handed to the writer.
        mgr->Update();
    }
    // Takes things down in the reverse order of SetUp: the manager goes while the tables and the
    // store still exist, and the engine goes last.
    void TearDown() override {
        mgr.reset();
        tables.reset();
        Models::ResetInstanceForTests();
        EngineTest::TearDown();
    }
    std::string MainFile() const { return (dataDir / "save" / "op.d0").string(); }
    // The file has three bytes before its JSON text, which the parser must not see. A file shorter
    // than that makes substr throw, and the test fails.
    int SavedGold(const std::string& path) const {
        return Models::Json::parse(progress_test::ReadAll(path).substr(3))["user"]["gold"].get<int>();
    }

    std::unique_ptr<game::TableMgr> tables;
    std::unique_ptr<PlayerDataMgr> mgr;
    int emptyBuilds = 0, battleBuilds = 0;
};

// A player counts as new on the day of createTime only: moving it back one day turns IsNewPlayer
// false and the last field of GetPlayerInfo from 1 to 0.
TEST_F(PlayerDataMgrTest, NewPlayerAndPlayerId) {
    EXPECT_EQ(mgr->DB().gold, 15);
    EXPECT_EQ(mgr->PlayerID, engine::Device::uniqueIdentifier() + "_" + mgr->DB().guid.ToString());
    EXPECT_FALSE(mgr->DB().guid.IsEmpty());
    EXPECT_TRUE(mgr->IsNewPlayer());
    EXPECT_EQ(mgr->GetPlayerInfo(), mgr->PlayerID + ",1");
    mgr->DB().createTime = game::DateTime::Today().AddDays(-1);
    EXPECT_FALSE(mgr->IsNewPlayer());
    EXPECT_EQ(mgr->GetPlayerInfo(), mgr->PlayerID + ",0");

    // The next start loads the same player and logs its id.
    std::string id = mgr->PlayerID;
    // Both the manager and the store must go to imitate a restart. With the old store still in
    // memory, the id could match without ever having been read from disk.
    mgr.reset();
    Models::ResetInstanceForTests();
    Models::SetPersistentDataPath((dataDir / "save").string());
    engine::LogCapture cap;
    mgr = std::make_unique<PlayerDataMgr>();
    mgr->Init();
    EXPECT_EQ(mgr->PlayerID, id);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "PlayerID " + id));
}

// Refused or empty changes must leave the save flag alone as well as the balance, since a set flag
// costs a disk write at the next Update.
TEST_F(PlayerDataMgrTest, GoldRules) {
    mgr->AddGold(-5);
    EXPECT_EQ(mgr->DB().gold, 15);
    EXPECT_FALSE(mgr->needSaveData);
    mgr->AddGold(0);
    EXPECT_FALSE(mgr->needSaveData);  // nothing changed
    mgr->AddGold(10);
    EXPECT_EQ(mgr->DB().gold, 25);
    EXPECT_TRUE(mgr->needSaveData);

    mgr->needSaveData = false;
    EXPECT_TRUE(mgr->CostGold(0));
    EXPECT_EQ(mgr->DB().gold, 25);
    // With 25 gold, 26 is refused whole and a negative cost is refused too, so CostGold cannot be
    // used to gain gold. Spending exactly 25 is allowed and leaves 0.
    EXPECT_FALSE(mgr->CostGold(26));
    EXPECT_FALSE(mgr->CostGold(-1));
    EXPECT_EQ(mgr->DB().gold, 25);
    EXPECT_TRUE(mgr->CostGold(25));
    EXPECT_EQ(mgr->DB().gold, 0);

    // Three below the limit plus 100 would overflow an int by 97, so AddGold has to stop at
    // INT_MAX and not wrap to a negative balance.
    mgr->SetGold(INT_MAX - 3);
    mgr->AddGold(100);
    EXPECT_EQ(mgr->DB().gold, INT_MAX);
}

// EnterStage does not test whether the song's condition is met: song 2 has an open value of 100
// and the player 15 gold, yet entering unlocks it. Only the VedioOnce and Crown songs stay locked
// when entered.
TEST_F(PlayerDataMgrTest, EnteringUnlocksByOpenType) {
    struct Case {
        int id;
        bool unlocked;
    };
    for (auto c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, true}, Case{6, false},
                   Case{7, false}}) {
        SCOPED_TRACE(c.id);
        mgr->needSaveData = false;
        ASSERT_TRUE(mgr->EnterStage(c.id));
        const game::StageData* s = mgr->GetStageData(c.id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->stageID, c.id);
        EXPECT_EQ(s->isUnlock, c.unlocked);
        EXPECT_EQ(s->enterTimes, 1);
        // The entry that unlocks a song already counts as one after the unlock, so this is 1 and
        // not 0 for the songs unlocked here.
        EXPECT_EQ(s->enterTimesAfterUnlock, c.unlocked ? 1 : 0);
        EXPECT_EQ(mgr->PlayMusicID, c.id);
        EXPECT_EQ(mgr->EnterStageID, c.id);
        EXPECT_EQ(mgr->reliveCount, 1);
        EXPECT_TRUE(mgr->needSaveData);
    }
    EXPECT_EQ(mgr->GetTotalEnterCount(), 7);
    EXPECT_EQ(mgr->GetMaxEnterStageId(), 7);

    // Song 99 is not in the table. The refused entry leaves the last good one in place, so
    // EnterStageID is still 7 from the loop.
    mgr->needSaveData = false;
    EXPECT_FALSE(mgr->EnterStage(99));
    EXPECT_FALSE(mgr->needSaveData);
    EXPECT_EQ(mgr->EnterStageID, 7);
    EXPECT_TRUE(mgr->IsNewStage(99));
}

TEST_F(PlayerDataMgrTest, VideoOnceSongUnlocksOnlyWithAllThreeCrowns) {
    mgr->EnterStage(6);
    mgr->FinishStage(true, 500, 5);
    EXPECT_FALSE(mgr->IsStageUnlock(6));
    EXPECT_FALSE(mgr->GetStageData(6)->IsVedioOnceUnlock());
    mgr->EnterStage(6);
    // The score is lower than in the first run, 400 after 500, but the unlock looks at the medal
    // level: 5 gives two crowns and 6 gives three. It happens while finishing, with no new entry
    // needed.
    mgr->FinishStage(true, 400, 6);
    EXPECT_TRUE(mgr->IsStageUnlock(6));
    mgr->EnterStage(6);
    EXPECT_EQ(mgr->GetStageData(6)->enterTimesAfterUnlock, 1);  // only the entry after the unlock
}

TEST_F(PlayerDataMgrTest, FinishKeepsBestValuesAndCountsEveryRun) {
    mgr->EnterStage(3);
    mgr->FinishStage(false, 1000, 4);
    // This pointer is read again after EnterStage(2) has added another record, so a stored record
    // must keep its address when others are added.
    const game::StageData* s = mgr->GetStageData(3);
    EXPECT_FALSE(s->finish);
    mgr->EnterStage(2);
    mgr->EnterStage(3);
    mgr->FinishStage(true, 200, 2);
    // Score and stars each keep their own maximum, 1000 over 200 and 4 over 2, although the better
    // run was not finished. finishTimes counts both calls, the failed run included.
    EXPECT_EQ(s->maxScore, 1000);
    EXPECT_EQ(s->stars, 4);
    EXPECT_EQ(s->finishTimes, 2);
    EXPECT_TRUE(s->finish);
    EXPECT_EQ(mgr->GetCurStageID(), 3);
    EXPECT_TRUE(mgr->IsFinishStage(3));
    EXPECT_FALSE(mgr->IsFinishStage(2));

    // Zero means that no stage is entered. FinishStage then has no record to write to and asks for
    // no save, while ReliveStage still counts, from the 1 set by EnterStage to 2.
    mgr->EnterStageID = 0;
    mgr->needSaveData = false;
    mgr->FinishStage(true, 5, 6);
    EXPECT_FALSE(mgr->needSaveData);
    EXPECT_TRUE(mgr->ReliveStage());
    EXPECT_EQ(mgr->reliveCount, 2);
}

TEST_F(PlayerDataMgrTest, TotalsAndOpening) {
    struct Rec {
        int id, stars;
        bool finish;
    };
    for (auto r : {Rec{1, 6, true}, Rec{2, 5, true}, Rec{3, 2, false}, Rec{4, -1, true}}) {
        mgr->EnterStage(r.id);
        mgr->FinishStage(r.finish, 10, r.stars);
    }
    // Each song gives at most three stars and a negative level gives none: levels 6, 5, 2 and -1
    // make 3, 3, 2 and 0. Crowns come from the levels above 3, so 6 gives three and 5 gives two.
    // Songs 1, 2 and 4 were finished, which leaves two once song 1 is skipped.
    EXPECT_EQ(mgr->GetTotalStarCount(), 3 + 3 + 2 + 0);
    EXPECT_EQ(mgr->GetTotalCrownCount(), 3 + 2);
    EXPECT_EQ(mgr->GetFinishStageCount(), 2);  // song 1 does not count

    mgr->needSaveData = false;
    // Song 7 is the crown song, which entering would leave locked. StageOpen makes an unlocked
    // record for it with no entries, so the highest entered id stays 4.
    mgr->StageOpen(7);
    EXPECT_TRUE(mgr->IsStageUnlock(7));
    EXPECT_EQ(mgr->GetEnterCount(7), 0);
    EXPECT_TRUE(mgr->needSaveData);
    EXPECT_EQ(mgr->GetMaxEnterStageId(), 4);  // opened, not entered

    mgr->needSaveData = false;
    mgr->StageOpen(3);  // existing record: unchanged
    EXPECT_FALSE(mgr->needSaveData);
    EXPECT_EQ(mgr->GetStageData(3)->stars, 2);
}

TEST_F(PlayerDataMgrTest, ManyChangesInOneFrameGiveOneSave) {
    mgr->AddGold(5);
    mgr->CostGold(3);
    mgr->EnterStage(1);
    mgr->FinishStage(true, 10, 1);
    // The four calls above only set needSaveData; Update turns it into one save. The writer works
    // on another thread, so the files may be read only after WaitForSaves.
    mgr->Update();
    Models::Instance().WaitForSaves();
    // A single save: the backup holds the first-start save, not an intermediate one.
    EXPECT_EQ(SavedGold(MainFile()), 17);
    EXPECT_EQ(SavedGold((dataDir / "save" / "op.d1").string()), 15);
    EXPECT_FALSE(mgr->needSaveData);

    mgr->DeleteSaveData();
    EXPECT_FALSE(std::filesystem::exists(MainFile()));
}

// Saves are written on the store's writer thread; quitting hands over the last request and waits.
TEST_F(PlayerDataMgrTest, QuittingWritesTheLastRequestBeforeItReturns) {
    // With a writer that worked on the calling thread the file would be complete in any case, and
    // the test would prove nothing about waiting.
    ASSERT_TRUE(Models::Instance().Writer().Threaded());
    mgr->AddGold(7);
    // No Update runs after AddGold, so SaveBeforeQuit has to notice the pending change itself: 15
    // + 7 = 22.
    EXPECT_TRUE(mgr->SaveBeforeQuit());
    EXPECT_EQ(SavedGold(MainFile()), 22);
    EXPECT_FALSE(mgr->needSaveData);
}

TEST_F(PlayerDataMgrTest, StartGameThroughTheLoadingWindow) {
    FakeFlowUI ui;
    FakeDownloads downloads;
    // The manager is given the addresses of locals that die before TearDown, so frames that can
    // still reach a window must run inside the test body.
    mgr->SetFlowPorts(&ui, &downloads, [] {});
    engine::LogCapture cap;
    mgr->StartGame(2, "MainUI");
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "StartGame"));
    EXPECT_TRUE(mgr->IsStageUnlock(2));
    Frames(3);
    EXPECT_EQ(emptyBuilds, 1);
    // The path is built from the song's name in the table, here "gold", and not from its id.
    EXPECT_EQ(downloads.asked, "Music/Music_gold");
    ASSERT_TRUE(ui.battleLoadingEntry);
    EXPECT_EQ(battleBuilds, 0);
    // The entry step may be called more than once; the second call must not build a second battle.
    ui.battleLoadingEntry();
    ui.battleLoadingEntry();
    Frames(3);
    EXPECT_EQ(battleBuilds, 1);
    EXPECT_EQ(mgr->EnterStageFrom, "MainUI");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "BattleScene");
}

TEST_F(PlayerDataMgrTest, StartGameDownloadsFirstWhenNeeded) {
    FakeFlowUI ui;
    FakeDownloads downloads;
    downloads.need = true;
    mgr->SetFlowPorts(&ui, &downloads, [] {});
    mgr->StartGame(3, "First");
    Frames(3);
    EXPECT_EQ(ui.resLoadingOpened, 1);
    ASSERT_TRUE(downloads.onProgress);
    downloads.onProgress(0.5f);
    Frames(2);
    EXPECT_EQ(battleBuilds, 0);
    EXPECT_EQ(downloads.preloads, 0) << "the song was read before it was downloaded";
    // Only 1.0 ends the download; 0.5 above left the flow waiting. The repeated end is dropped
    // before it reaches the window, so progress holds two values and not three.
    downloads.onProgress(1.0f);
    downloads.onProgress(1.0f);
    Frames(3);
    EXPECT_EQ(ui.progress, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(ui.resLoadingOpen);
    ASSERT_TRUE(ui.battleLoadingEntry) << "the downloaded song skipped the loading window";
    EXPECT_EQ(battleBuilds, 0);
    ui.battleLoadingEntry();
    Frames(3);
    EXPECT_EQ(battleBuilds, 1);
    EXPECT_EQ(mgr->EnterStageFrom, "First");
}

// A song just downloaded is read and decoded on the worker behind the loading window, as an installed
// one is: once however often the download reports its end, the download window closed first; a decode
// that fails warns and leads back to the menu.
TEST_F(PlayerDataMgrTest, ADownloadedSongIsReadAheadBehindTheLoadingWindow) {
    for (bool decodes : {true, false}) {
        SCOPED_TRACE(decodes ? "decoded" : "cannot be decoded");
        FakeFlowUI ui;
        FakeDownloads downloads;
        downloads.need = true;
        downloads.preload = std::make_shared<FakeSongPreload>();
        int backToMenu = 0;
        mgr->SetFlowPorts(&ui, &downloads, [&] { ++backToMenu; });
        // Both rounds share one manager and one set of counters, so battles are counted from the
        // start of the round.
        const int builds = battleBuilds;
        mgr->StartGame(3, "First");
        Frames(3);
        ASSERT_TRUE(downloads.onProgress);
        downloads.onProgress(1.0f);
        downloads.onProgress(1.0f);
        Frames(3);
        EXPECT_EQ(downloads.preloads, 1);
        EXPECT_EQ(ui.battleLoadingAfterOpened, 1);
        EXPECT_EQ(ui.awaited, downloads.preload) << "the window does not wait for the song read ahead";
        EXPECT_FALSE(ui.resLoadingOpenAtBattleLoading) << "the download window would stay drawn over the loading window";
        EXPECT_EQ(battleBuilds, builds) << "the battle was entered before the song was read";
        if (decodes) {
            ASSERT_TRUE(ui.battleLoadingEntry);
            ui.battleLoadingEntry();
            Frames(3);
            EXPECT_EQ(battleBuilds, builds + 1);
            EXPECT_EQ(ui.warning, "");
        } else {
            // The failure goes step by step: loadFailed opens the warning, and closing the warning
            // calls the way back to the menu. The frames run afterwards would bring out a battle
            // that was still queued.
            ASSERT_TRUE(ui.loadFailed);
            ui.loadFailed();
            EXPECT_EQ(ui.warning, "Could not load song!");
            ASSERT_TRUE(ui.warningClose);
            ui.warningClose();
            EXPECT_EQ(backToMenu, 1);
            Frames(3);
            EXPECT_EQ(battleBuilds, builds);
        }
    }
}

TEST_F(PlayerDataMgrTest, FailedDownloadWarnsAndReturnsToTheMenu) {
    FakeFlowUI ui;
    FakeDownloads downloads;
    downloads.need = true;
    int backToMenu = 0;
    mgr->SetFlowPorts(&ui, &downloads, [&] { ++backToMenu; });
    mgr->StartGame(5, "MainUI");
    Frames(3);
    engine::LogCapture cap;
    // The cause goes to the log only; the player gets a fixed text without technical detail.
    downloads.onError("connection refused");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "connection refused"));
    EXPECT_EQ(ui.warning, "Could not download song!");
    EXPECT_EQ(ui.resLoadingOpened, 1);
    EXPECT_FALSE(ui.resLoadingOpenAtWarning) << "the download window closes before the warning opens";
    ASSERT_TRUE(ui.warningClose);
    ui.warningClose();
    EXPECT_EQ(backToMenu, 1);
    Frames(3);
    EXPECT_EQ(battleBuilds, 0);
    // StartGame enters the stage before the download begins, and a failure does not take that
    // back.
    EXPECT_EQ(mgr->GetEnterCount(5), 1);  // the entry stays counted
}

TEST_F(PlayerDataMgrTest, AnUnwritableDataFolderWarnsOnceAndKeepsLogging) {
    // The folder would be made under a plain file, which fails whoever runs the test.
    std::ofstream(dataDir / "blocker") << "x";
    mgr.reset();
    Models::ResetInstanceForTests();
    Models::SetPersistentDataPath((dataDir / "blocker" / "save").string());
    FakeFlowUI ui;
    FakeDownloads downloads;
    mgr = std::make_unique<PlayerDataMgr>();
    // The ports are set before Init, so a warning about the very first save already has a window
    // to open in.
    mgr->SetFlowPorts(&ui, &downloads, [] {});
    engine::LogCapture cap;
    mgr->Init();
    mgr->AddGold(5);
    mgr->Update();
    EXPECT_EQ(ui.warning.rfind("Progress cannot be saved: cannot create folder ", 0), 0u) << ui.warning;
    EXPECT_FALSE(ui.warningClose) << "the warning only informs";
    // Cleared so that a second warning would show up here, as the next failed save carries the
    // same text.
    ui.warning.clear();
    mgr->AddGold(5);
    mgr->Update();
    EXPECT_EQ(ui.warning, "") << "told once";
    // Retries wait for a growing pause; quitting tries once more, and that failure is logged too.
    EXPECT_FALSE(Models::Instance().FinishSaves());
    int errors = 0;
    // The comparison gives 0 or 1, so this adds one for each error entry that begins with "Save
    // Error:".
    for (auto& e : cap.Entries()) errors += e.level == LogLevel::Error && e.text.rfind("Save Error:", 0) == 0;
    EXPECT_GE(errors, 2) << "every failed save is still logged";
    EXPECT_EQ(mgr->DB().gold, 25) << "play goes on with the progress in memory";
}

// The song is looked up before anything else happens: no log line, no scene change, no window.
TEST_F(PlayerDataMgrTest, StartGameOfAnUnknownSongDoesNothing) {
    FakeFlowUI ui;
    FakeDownloads downloads;
    mgr->SetFlowPorts(&ui, &downloads, [] {});
    engine::LogCapture cap;
    mgr->StartGame(42, "MainUI");
    Frames(3);
    EXPECT_EQ(emptyBuilds, 0);
    EXPECT_FALSE(cap.Contains(LogLevel::Info, "StartGame"));
}

}  // namespace

namespace {

// Practice opens only on a song that plays at once, goes the same way into the battle (the download
// check, the loading window), and leaves the records as they were; a normal start clears it again.
TEST_F(PlayerDataMgrTest, PracticeOpensOnPlayableSongsAndRecordsNothing) {
    FakeFlowUI ui;
    FakeDownloads downloads;
    mgr->SetFlowPorts(&ui, &downloads, [] {});
    const game::PracticeSettings practice{0.75f, 2};
    // Free and random songs play at once; gold and video ones must be paid for first, a star or crown
    // song waits for its stars (the star song needs 3, the player has none).
    struct Case {
        int id;
        bool open;
    };
    for (auto c : {Case{1, true}, Case{4, true}, Case{2, false}, Case{3, false}, Case{5, false}, Case{6, false}, Case{99, false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(mgr->IsPracticeOpen(c.id), c.open);
        if (!c.open) {
            EXPECT_FALSE(mgr->StartPractice(c.id, practice));
        }
    }
    // Song 1 is open to practice, so these refusals can come only from the settings. Neither may
    // leave PlayPractice set.
    EXPECT_FALSE(mgr->StartPractice(1, {0.6f, 0})) << "a speed not offered";
    EXPECT_FALSE(mgr->StartPractice(1, {0.5f, 3})) << "a start not offered";
    EXPECT_FALSE(mgr->PlayPractice);
    EXPECT_EQ(emptyBuilds, 0);

    // Once bought, the gold song is open to practice too.
    ASSERT_TRUE(mgr->EnterStage(2));
    EXPECT_TRUE(mgr->IsPracticeOpen(2));
    // A copy, not the pointer: the pointer would show the changed record and the comparison below
    // would always hold.
    const game::StageData before = *mgr->GetStageData(2);
    mgr->needSaveData = false;
    // EnterStage(2) has just set this to 2. Clearing it, like the save flag above, makes any write
    // by StartPractice visible in the checks below.
    mgr->EnterStageID = 0;
    ASSERT_TRUE(mgr->StartPractice(2, practice));
    EXPECT_EQ(mgr->PlayMusicID, 2);
    ASSERT_TRUE(mgr->PlayPractice);
    EXPECT_EQ(*mgr->PlayPractice, practice);
    Frames(3);
    ASSERT_TRUE(ui.battleLoadingEntry);
    ui.battleLoadingEntry();
    Frames(3);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "BattleScene");
    EXPECT_FALSE(mgr->needSaveData) << "nothing to save";
    EXPECT_EQ(mgr->GetStageData(2)->enterTimes, before.enterTimes);
    EXPECT_EQ(mgr->EnterStageID, 0) << "no stage entered, so no result can be stored for it";
    // Asking about song 1 and being refused practice on it must not create a record for it.
    EXPECT_EQ(mgr->GetStageData(1), nullptr);

    mgr->StartGame(1, "MainUI");
    EXPECT_FALSE(mgr->PlayPractice) << "a normal start plays the normal mode";
}

}  // namespace
