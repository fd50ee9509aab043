// Analytics reports: the events each game moment sends, in order, with their parameters, as the two
// stand-in SDKs record them.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/ServicesTestUtil.h"
#include "services/StatsMgr.h"
#include "services/StatsTestUtil.h"

using game::StatsMgr;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* ALL_ON = R"({
  "ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "app", "ATTRIBUTION_DEV_KEY": "dev",
  "USAGE_SDK_ENABLED": true, "USAGE_APP_KEY": "usage"})";

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ServicesTempDir("stats");
        // Clears what an interrupted earlier run may have left, since old event lines would be
        // counted with the new ones.
        std::filesystem::remove_all(dir);
        engine::Paths::SetPersistentDataPath(dir.string());
        ResetStandIns();
        UseSettings(dir / "content", ALL_ON);
        stats.SetPlayerInfo(&player);
        stats.Init();
    }
    void TearDown() override {
        ResetStandIns();
        engine::AndroidSettings::SetPathForTests("");
        engine::Paths::Reset();
        std::filesystem::remove_all(dir);
    }
    std::vector<SentEvent> Usage() { return ReadEvents(engine::UsageAnalyticsSdk::filePath()); }
    std::vector<SentEvent> Attribution() { return ReadEvents(engine::AttributionSdk::filePath()); }
    // Both SDKs must have been given the same events; returns them.
    std::vector<SentEvent> Sent() {
        auto usage = Usage();
        auto attribution = Attribution();
        EXPECT_EQ(Names(usage), Names(attribution));
        // A failed comparison of the names does not stop the test, so the loop is bounded by both
        // lengths.
        for (size_t i = 0; i < usage.size() && i < attribution.size(); ++i)
            EXPECT_EQ(usage[i].params, attribution[i].params) << usage[i].name;
        return usage;
    }

    std::filesystem::path dir;
    // Declared before `stats`, which is given a pointer to it, so the player is destroyed after
    // its user.
    FakePlayer player;
    StatsMgr stats;
};

TEST_F(StatsTest, FinishOfANewPlayerSendsNewThenAllEventsWithTheRunsFigures) {
    // The arguments after the level are stars, revives and crowns, as the expected parameters
    // show.
    stats.Report_EventLevelFinish(7, 3, 1, 2);  // medal level 5, one revive
    auto sent = Sent();
    EXPECT_EQ(Names(sent), (Strings{"Finish_Level_New_7", "Finish_All_Level_New", "Finish_Level_All_7",
                                    "Finish_All_Level_All"}));
    for (auto& e : sent) {
        // The parameters keep their order when parsed, so comparing the dumped text checks the key
        // order as well as the values, which are sent as texts.
        EXPECT_EQ(e.params.dump(), R"({"star":"3","revive":"1","crown":"2"})") << e.name;
    }
}

TEST_F(StatsTest, ThePlayerOfAnEarlierDaySendsOnlyAllEvents) {
    // The expected list has 2 + 2 + 2 + 1 + 4 = 11 names: a click has no total over all levels,
    // and a finished advert adds the two "af_" events.
    player.isNew = false;
    stats.Report_EventLevelFinish(7, 3, 1, 2);
    stats.Report_EventLevelStart(12);
    stats.Report_EventLevelRevive(12, "Vedio");
    stats.Report_EventClickBtn(12, "MainMenu");
    stats.Report_EventADFinish(12, "ADUnlock");
    EXPECT_EQ(Names(Sent()), (Strings{"Finish_Level_All_7", "Finish_All_Level_All", "Enter_Level_All_12",
                                      "Enter_All_Level_All", "Revive_Level_All_12", "Revive_All_Level_All",
                                      "Click_All_MainMenu", "AD_Finish_All_ADUnlock", "AD_All_Finish_All",
                                      "af_ad_show", "af_rv_show"}));
}

TEST_F(StatsTest, ReviveByVideoSendsTheReviveEventsThenTheAdvertEvents) {
    stats.Report_EventLevelRevive(7, "Vedio");
    stats.Report_EventADFinish(7, "Revive");
    auto sent = Sent();
    EXPECT_EQ(Names(sent),
              (Strings{"Revive_Level_New_7", "Revive_All_Level_New", "Revive_Level_All_7", "Revive_All_Level_All",
                       "AD_Finish_New_Revive", "AD_All_Finish_New", "AD_Finish_All_Revive", "AD_All_Finish_All",
                       "af_ad_show", "af_rv_show"}));
    // Four revive events and six advert events, of which the two "af_" ones are sent once and not
    // split into new and all. The count is asserted because the loops below index up to 9.
    ASSERT_EQ(sent.size(), 10u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(sent[i].params.dump(), R"({"type":"Vedio"})");
    for (size_t i = 4; i < 10; ++i) EXPECT_EQ(sent[i].params.dump(), R"({"level":"7"})");
}

TEST_F(StatsTest, ClicksAndEntriesCarryTheirTexts) {
    struct Case {
        bool isNew;
        Strings names;
    };
    for (const Case& c : {Case{true, {"Click_New_Replay_2", "Click_All_Replay_2"}}, Case{false, {"Click_All_Replay_2"}}}) {
        SCOPED_TRACE(c.isNew);
        // Deleting both files makes each case read only its own events; the next report creates
        // them again.
        std::filesystem::remove(engine::UsageAnalyticsSdk::filePath());
        std::filesystem::remove(engine::AttributionSdk::filePath());
        // The flag is asked for at each report and not remembered from Init, so changing it here
        // takes effect at once.
        player.isNew = c.isNew;
        stats.Report_EventClickBtn(3, "Replay_2");  // replay after a run with medal level 0
        auto sent = Sent();
        EXPECT_EQ(Names(sent), c.names);
        for (auto& e : sent) EXPECT_EQ(e.params.dump(), R"({"level":"3"})");
    }

    std::filesystem::remove(engine::UsageAnalyticsSdk::filePath());
    std::filesystem::remove(engine::AttributionSdk::filePath());
    player.isNew = true;
    player.from = "First";
    stats.Report_EventLevelStart(1);
    auto sent = Sent();
    EXPECT_EQ(Names(sent), (Strings{"Enter_Level_New_1", "Enter_All_Level_New", "Enter_Level_All_1", "Enter_All_Level_All"}));
    for (auto& e : sent) EXPECT_EQ(e.params.dump(), R"({"from":"First"})");
}

// The fake player is new by default, yet each banner call sends one event with no separate version
// for new players. The parameters are written as an empty object and not left out.
TEST_F(StatsTest, BannerEventsHaveNoParameters) {
    stats.Report_EventInternalPushShow("Main");
    stats.Report_EventInternalPushClick("Result");
    auto sent = Sent();
    EXPECT_EQ(Names(sent), (Strings{"cpBannerMainShow", "cpBannerResultClick"}));
    for (auto& e : sent) EXPECT_EQ(e.params.dump(), "{}");
}

TEST_F(StatsTest, WithoutPlayerInfoNobodyIsNewAndTheSourceIsEmpty) {
    // A null player info is allowed: the "from" parameter is then still sent, as an empty text.
    stats.SetPlayerInfo(nullptr);
    stats.Report_EventLevelStart(4);
    auto sent = Sent();
    EXPECT_EQ(Names(sent), (Strings{"Enter_Level_All_4", "Enter_All_Level_All"}));
    for (auto& e : sent) EXPECT_EQ(e.params.dump(), R"({"from":""})");
}

TEST_F(StatsTest, TextsThatAreNotUtf8AreStillRecorded) {
    // The text is joined from two pieces because a hex escape takes in all the hex digits that
    // follow, and the "e" and "d" of "edio" would become part of it.
    stats.Report_EventLevelRevive(2, std::string("V\xff") + "edio");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    // The byte 0xFF can never occur in UTF-8. It is replaced by U+FFFD, whose three bytes are EF
    // BF BD, and the rest of the text is kept.
    EXPECT_EQ(sent[0].params["type"].get<std::string>(), "V\xEF\xBF\xBD" "edio");
}

}  // namespace
