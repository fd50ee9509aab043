// Saves no file can crash: oversized and deeply nested files are unreadable, and whatever is not a
// regular file where a save belongs is moved aside like a damaged save; the backup carries on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "progress/Models.h"
#include "progress/ProgressTestUtil.h"

namespace {

using engine::LogLevel;
using game::Models;
using Json = game::ModelDataBase::Json;
using progress_test::ReadAll;
using progress_test::TempDir;
using progress_test::WriteAll;
namespace fs = std::filesystem;

int SavedGold(const std::string& path) { return Json::parse(ReadAll(path).substr(3))["user"]["gold"].get<int>(); }

// A folder with a good backup (gold 15) and a main save (gold 40) that the case then replaces.
void TwoSaves(const TempDir& dir) {
    Models m(dir.str());
    m.Init();
    m.GetPlayerData().gold = 40;
    ASSERT_TRUE(m.SaveToFile(true));
}

std::string KeptAside(const TempDir& dir, const std::string& name) {
    for (auto& n : dir.Names())
        if (n.rfind(name + ".bad-", 0) == 0) return dir.File(n);
    return {};
}

// What can sit in the main save's place; each one is unreadable, the backup loads, the thing is kept
// aside under its own name, and saving works again at once.
TEST(SaveLimits, UnreadableMainIsKeptAsideAndTheBackupLoads) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const std::string deep = "{\"_data\":{\"k\":" + std::string(60000, '[') + std::string(60000, ']') + "}}";
    const Case cases[] = {
        {"nested 60,000 levels deep", [&](const std::string& p) { WriteAll(p, deep); }, "nested deeper than 64 levels"},
        {"65 levels", [](const std::string& p) { WriteAll(p, "{\"uid\":\"1\",\"x\":" + std::string(64, '[') + std::string(64, ']') + "}"); },
         "nested deeper than 64 levels"},
        {"larger than 64 MiB",
         [](const std::string& p) {
             WriteAll(p, "{}");
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(Models::MAX_SAVE_BYTES + 1)), 0);
         },
         "larger than 64 MiB"},
        {"a folder", [](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); }, "not a regular file"},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"a link to nothing", [](const std::string& p) { fs::create_symlink("/nonexistent/op.d0", p); }, "not a regular file"},
        {"a link to a folder", [](const std::string& p) { fs::create_directory_symlink("/tmp", p); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TwoSaves(dir);
        const std::string main = dir.File("op.d0");
        fs::remove(main);
        c.make(main);
        engine::LogCapture cap;
        Models m(dir.str());
        m.Init();
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "Load Local Bak Save!!!"));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Json Error: " + main));
        EXPECT_TRUE(cap.ContainsSubstring(c.why));
        EXPECT_EQ(m.GetPlayerData().gold, 15);
        EXPECT_FALSE(KeptAside(dir, "op.d0").empty()) << "moved aside, not deleted";
        m.GetPlayerData().gold = 50;
        ASSERT_TRUE(m.SaveToFile(true));
        EXPECT_EQ(SavedGold(main), 50);
        EXPECT_EQ(SavedGold(dir.File("op.d1")), 15) << "the good backup is kept";
    }
}

// A 64-level save is still a save: the limit refuses only what is deeper.
TEST(SaveLimits, SixtyFourLevelsStillLoad) {
    TempDir dir;
    // The top object holds 63 nested arrays under a member the reader ignores: 64 levels in all.
    WriteAll(dir.File("op.d0"), "{\"uid\":\"7\",\"x\":" + std::string(63, '[') + std::string(63, ']') + "}");
    Models m(dir.str());
    EXPECT_TRUE(m.LoadFromFile());
    EXPECT_EQ(m.GetUid(), "7");
}

// Brackets inside texts are letters, not levels, even after an escaped quote; a long list of entries
// is one level however long it is.
TEST(SaveLimits, BracketsInTextsAndLongListsAreNotNesting) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 3000; ++i) list += std::string(i ? "," : "") + "{\"stageID\":" + std::to_string(i + 1) + "}";
    WriteAll(dir.File("op.d0"), "{\"uid\":\"8\",\"x\":\"a\\\"" + std::string(100, '[') + std::string(100, '{') +
                                    "\",\"y\":[" + list + "]}");
    Models m(dir.str());
    EXPECT_TRUE(m.LoadFromFile());
    EXPECT_EQ(m.GetUid(), "8");
}

// Something that is not a file taking a save's place while the game runs is moved aside before the
// next save, which then goes through (it used to fail every save on its rename).
TEST(SaveLimits, FolderAppearingWhereSavesGoIsMovedAsideBeforeTheNextSave) {
    for (const char* name : {"op.d0", "op.d1", "op.d0.tmp", "op.d1.tmp"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        Models m(dir.str());
        m.Init();
        m.GetPlayerData().gold = 20;
        ASSERT_TRUE(m.SaveToFile(true));
        const std::string path = dir.File(name);
        fs::remove(path);
        fs::create_directories(fs::path(path) / "inside");
        m.GetPlayerData().gold = 30;
        EXPECT_TRUE(m.SaveToFile(true));
        m.GetPlayerData().gold = 35;
        EXPECT_TRUE(m.SaveToFile(true));
        EXPECT_EQ(SavedGold(dir.File("op.d0")), 35);
        EXPECT_EQ(SavedGold(dir.File("op.d1")), 30);
        EXPECT_FALSE(KeptAside(dir, name).empty());
    }
}

}  // namespace
