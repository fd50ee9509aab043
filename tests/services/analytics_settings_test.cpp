// The analytics bridge's start-up against the game's settings: which stand-in records events, and the
// error lines for what is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "services/ServicesTestUtil.h"
#include "services/StatsMgr.h"
#include "services/StatsTestUtil.h"

using game::StatsMgr;
using game::ZelvoAnalyticsManager;

namespace {

class AnalyticsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ServicesTempDir("analytics");
        std::filesystem::remove_all(dir);
        engine::Paths::SetPersistentDataPath(dir.string());
        ResetStandIns();
        // These cases log errors on purpose; the captures check them.
        engine::Log::SetConsoleOutput(false);
    }
    void TearDown() override {
        engine::Log::SetConsoleOutput(true);
        ResetStandIns();
        // The global paths are cleared before the directory is deleted, so later tests do not
        // inherit a path into it.
        engine::AndroidSettings::SetPathForTests("");
        engine::Paths::Reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// The path of the settings file follows this prefix; the other two texts are complete messages.
const char* const ERR_SETTINGS_PREFIX = "ZelvoAnalyticsManager: cannot read the settings ";
const char* const ERR_ATTRIBUTION = "ZelvoAnalyticsManager: the attribution settings are empty";
const char* const ERR_USAGE = "ZelvoAnalyticsManager: the usage analytics key is empty";

TEST_F(AnalyticsSettingsTest, EachSdkRecordsOnlyWhenPresentAndGivenItsKeys) {
    struct Case {
        const char* name;
        const char* settings;  // null: no settings file
        // The entry "settings" stands for the prefix plus the file's path, which is known only at
        // run time.
        std::vector<std::string> errors;
        bool attributionRecords, usageRecords;
    };
    // A key that is empty or missing is an error only for an SDK that is enabled. One that is
    // absent or switched off stays silent even when its keys are given. With both keys missing,
    // attribution is reported before usage. The last case enables usage with the number 1 instead
    // of true, and it still records.
    const Case cases[] = {
        {"all present", R"({"ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "a", "ATTRIBUTION_DEV_KEY": "d",
                            "USAGE_SDK_ENABLED": true, "USAGE_APP_KEY": "u"})",
         {}, true, true},
        {"no settings file", nullptr, {"settings"}, false, false},
        {"settings not JSON", "{ATTRIBUTION", {"settings"}, false, false},
        {"attribution keys empty", R"({"ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "a",
                                       "USAGE_SDK_ENABLED": true, "USAGE_APP_KEY": "u"})",
         {ERR_ATTRIBUTION}, false, true},
        {"usage key empty", R"({"ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "a", "ATTRIBUTION_DEV_KEY": "d",
                                "USAGE_SDK_ENABLED": true, "USAGE_APP_KEY": ""})",
         {ERR_USAGE}, true, false},
        {"both keys missing", R"({"ATTRIBUTION_SDK_ENABLED": true, "USAGE_SDK_ENABLED": true})",
         {ERR_ATTRIBUTION, ERR_USAGE}, false, false},
        {"usage SDK absent", R"({"ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "a", "ATTRIBUTION_DEV_KEY": "d",
                                 "USAGE_APP_KEY": "u"})",
         {}, true, false},
        {"attribution SDK switched off", R"({"ATTRIBUTION_SDK_ENABLED": false, "ATTRIBUTION_APP_ID": "a",
                                             "ATTRIBUTION_DEV_KEY": "d", "USAGE_SDK_ENABLED": 1, "USAGE_APP_KEY": "u"})",
         {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStandIns();
        // Removing the directory keeps one case's settings file from being read by the next, which
        // matters for the case that writes none.
        std::filesystem::remove_all(dir);
        std::filesystem::path settings = dir / "content" / "settings.json";
        if (c.settings) WriteText(settings, c.settings);
        engine::AndroidSettings::SetPathForTests(settings.string());

        // The capture has to exist before Init so that it sees the errors logged during start-up.
        engine::LogCapture cap;
        StatsMgr stats;
        stats.Init();
        // No player info is set, so nobody counts as new and a click sends a single event to each
        // SDK that records.
        stats.Report_EventClickBtn(5, "MainMenu");

        std::vector<std::string> errors;
        for (auto& e : cap.Entries())
            if (e.level == engine::LogLevel::Error) errors.push_back(e.text);
        // This stops the test on a mismatch, because the loop below indexes the expected list with
        // the logged count.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            if (std::string(c.errors[i]) == "settings")
                EXPECT_EQ(errors[i], ERR_SETTINGS_PREFIX + settings.string());
            else
                EXPECT_EQ(errors[i], c.errors[i]);
        }
        EXPECT_EQ(ReadEvents(engine::AttributionSdk::filePath()).size(), c.attributionRecords ? 1u : 0u);
        EXPECT_EQ(ReadEvents(engine::UsageAnalyticsSdk::filePath()).size(), c.usageRecords ? 1u : 0u);
    }
}

TEST_F(AnalyticsSettingsTest, SettingsAreLookedUpByTheirUpperCaseNames) {
    // The file starts with a UTF-8 byte order mark, which the reader must skip before parsing.
    WriteText(dir / "s.json", "\xEF\xBB\xBF" R"({"USAGE_APP_KEY": "k", "REWARDED_VIDEO_SECONDS": 7, "FLAG": "true"})");
    engine::AndroidSettings::SetPathForTests((dir / "s.json").string());
    EXPECT_EQ(engine::AndroidSettings::GetString(ZelvoAnalyticsManager::USAGE_APP_KEY), "k");
    EXPECT_EQ(engine::AndroidSettings::GetString("Usage_App_Key"), "k");
    EXPECT_EQ(engine::AndroidSettings::GetString("missing"), "");
    EXPECT_EQ(engine::AndroidSettings::GetFloat("rewarded_video_seconds", 5), 7.0f);
    // The value is the text "k", not a number, so the fallback 5 comes back. The text "true", in
    // contrast, is accepted as a boolean below.
    EXPECT_EQ(engine::AndroidSettings::GetFloat("usage_app_key", 5), 5.0f);
    EXPECT_TRUE(engine::AndroidSettings::GetBool("flag", false));
    EXPECT_FALSE(engine::AndroidSettings::GetBool("missing", false));
}

TEST_F(AnalyticsSettingsTest, ShippedSettingsRecordWithBothSdks) {
    engine::AndroidSettings::SetPathForTests(std::string(TILES_SOURCE_DIR) + "/content/StreamingAssets/settings.json");
    engine::LogCapture cap;
    StatsMgr stats;
    stats.Init();
    stats.Report_EventLevelFinish(1, 0, 0, 0);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0u);
    // Without player info a finished level sends only the two "All" events, one for the level and
    // one for all levels, hence 2 in each file.
    EXPECT_EQ(ReadEvents(engine::AttributionSdk::filePath()).size(), 2u);
    EXPECT_EQ(ReadEvents(engine::UsageAnalyticsSdk::filePath()).size(), 2u);
}

TEST_F(AnalyticsSettingsTest, EventsBeforeInitAreDropped) {
    WriteText(dir / "s.json", R"({"ATTRIBUTION_SDK_ENABLED": true, "ATTRIBUTION_APP_ID": "a", "ATTRIBUTION_DEV_KEY": "d",
                                  "USAGE_SDK_ENABLED": true, "USAGE_APP_KEY": "u"})");
    engine::AndroidSettings::SetPathForTests((dir / "s.json").string());
    StatsMgr stats;
    stats.Report_EventInternalPushShow("Early");
    // The early event does not even create the file. The single name read after Init shows that it
    // was not queued for later either.
    EXPECT_FALSE(std::filesystem::exists(engine::UsageAnalyticsSdk::filePath()));
    stats.Init();
    stats.Report_EventInternalPushShow("Late");
    EXPECT_EQ(Names(ReadEvents(engine::UsageAnalyticsSdk::filePath())), std::vector<std::string>{"cpBannerLateShow"});
    EXPECT_EQ(Names(ReadEvents(engine::AttributionSdk::filePath())), std::vector<std::string>{"cpBannerLateShow"});
}

}  // namespace

namespace {

// An event file never grows past its limit: the full file becomes the one older file (".1",
// replacing the one before), and the newest events are always in the current file.
TEST_F(AnalyticsSettingsTest, EventFilesRotateKeepingOneOlderFile) {
    // A line with only the name and this parameter takes about 40 bytes, so 300 bytes hold about
    // seven lines and 40 events force several rotations.
    engine::AnalyticsEventFile file("events.jsonl", 300);
    for (int i = 0; i < 40; ++i) file.Append("Event_" + std::to_string(i), {{"n", std::to_string(i)}});
    // Stops here if no rotation happened, since file_size throws for a file that does not exist.
    ASSERT_TRUE(std::filesystem::exists(file.olderPath()));
    EXPECT_LE(std::filesystem::file_size(file.path()), 300u);
    EXPECT_LE(std::filesystem::file_size(file.olderPath()), 300u);
    EXPECT_FALSE(std::filesystem::exists(file.path() + ".2"));
    std::ifstream current(file.path());
    std::string last, line;
    while (std::getline(current, line)) last = line;
    EXPECT_NE(last.find("\"Event_39\""), std::string::npos);
    std::ifstream older(file.olderPath());
    std::getline(older, line);
    // After a single rotation the older file would still begin with event 0; its absence shows
    // that an older file was replaced.
    EXPECT_EQ(line.find("\"Event_0\""), std::string::npos) << "the oldest events were dropped";
    // 10u << 20 is 10 × 1,048,576 = 10,485,760 bytes.
    EXPECT_EQ(engine::AnalyticsEventFile::MAX_FILE_BYTES, 10u << 20);
}

}  // namespace
