// The analytics reports read "new player" and the entry source from the player data manager.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EngineFixture.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "services/PlayerDataStatsInfo.h"
#include "services/ServicesTestUtil.h"
#include "services/StatsMgr.h"
#include "services/StatsTestUtil.h"

namespace {

// Checks that reports take the new-player flag and the entry source from the live player data
// manager through PlayerDataStatsInfo. The Models instance is shared, so the fixture resets it
// before and after each test and keeps its saves inside the test's data directory.
class PlayerInfoTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetStandIns();
        game::Models::ResetInstanceForTests();
        game::Models::SetPersistentDataPath((dataDir / "save").string());
        UseSettings(dataDir / "content", R"({"USAGE_SDK_ENABLED": true, "USAGE_APP_KEY": "u",
            "ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "a", "ATTRIBUTION_DEV_KEY": "d"})");
    }
    void TearDown() override {
        game::Models::ResetInstanceForTests();
        ResetStandIns();
        engine::AndroidSettings::SetPathForTests("");
        EngineTest::TearDown();
    }
};

TEST_F(PlayerInfoTest, ReadsTheManagerWhenThereIsOne) {
    game::PlayerDataStatsInfo info;
    // With no manager yet, the answers are false and an empty text. The same object is used again
    // below and finds the manager created after it.
    EXPECT_FALSE(info.IsNewPlayer());
    EXPECT_EQ(info.EnterStageFrom(), "");

    game::PlayerDataMgr players;
    players.Init();  // a first start makes a player created today
    players.EnterStageFrom = "Recommend";
    game::StatsMgr stats;
    stats.SetPlayerInfo(&info);
    stats.Init();
    stats.Report_EventLevelStart(9);
    // Moving the creation date back one day ends the "new" status at once. The first start
    // therefore sends four events and the second only the two "All" ones, six in total.
    players.DB().createTime = game::DateTime::Today().AddDays(-1);
    stats.Report_EventLevelStart(9);

    auto sent = ReadEvents(engine::UsageAnalyticsSdk::filePath());
    EXPECT_EQ(Names(sent), (std::vector<std::string>{"Enter_Level_New_9", "Enter_All_Level_New", "Enter_Level_All_9",
                                                     "Enter_All_Level_All", "Enter_Level_All_9", "Enter_All_Level_All"}));
    for (auto& e : sent) EXPECT_EQ(e.params.dump(), R"({"from":"Recommend"})");
}

}  // namespace
