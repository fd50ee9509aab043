#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "progress/Models.h"
#include "progress/ProgressTestUtil.h"

namespace {

using engine::LogLevel;
using game::Models;
using Json = game::ModelDataBase::Json;
using progress_test::FaultyFileSystem;
using progress_test::ReadAll;
using progress_test::TempDir;
namespace stdfs = std::filesystem;

int SavedGold(const std::string& path) {
    std::string text = ReadAll(path);
    return Json::parse(text.substr(3))["user"]["gold"].get<int>();
}

// Two saves are on disk (gold 10 in the backup, 20 in the main file); the third save (gold 30) meets a
// failure at one of its file operations. Whatever fails, both names still hold complete saves, a
// restart loads the newest save that was completed, and a failed main write reports false with
// Dirty still set.
TEST(ModelsFaults, AFailureAtAnyStepOfASaveLosesNothing) {
    // Count the operations of one undisturbed save first.
    std::vector<std::string> steps;
    {
        TempDir dir;
        auto fs = std::make_shared<FaultyFileSystem>();
        Models m(dir.str(), fs);
        m.Init();
        m.SaveToFile(true);
        fs->log.clear();
        fs->count = 0;
        ASSERT_TRUE(m.SaveToFile(true));
        steps = fs->log;
    }
    const std::vector<std::string> expected = {"mkdir", "write op.d1.tmp", "rename op.d1.tmp op.d1", "sync",
                                               "write op.d0.tmp", "rename op.d0.tmp op.d0", "sync"};
    ASSERT_EQ(steps, expected);

    for (int failAt = 0; failAt < static_cast<int>(steps.size()); ++failAt) {
        for (bool throwing : {false, true}) {
            SCOPED_TRACE(steps[failAt] + (throwing ? " (throws)" : ""));
            TempDir dir;
            auto fs = std::make_shared<FaultyFileSystem>();
            Models m(dir.str(), fs);
            m.Init();
            m.GetPlayerData().gold = 10;
            m.SaveToFile(true);
            m.GetPlayerData().gold = 20;
            m.SaveToFile(true);

            m.GetPlayerData().gold = 30;
            Models::Dirty = true;
            fs->count = 0;
            fs->log.clear();
            fs->failAt = failAt;
            fs->throwInstead = throwing;
            engine::LogCapture cap;
            bool ok = false;
            EXPECT_NO_THROW(ok = m.SaveToFile(true));
            fs->failAt = -1;

            const bool backupStep = failAt >= 1 && failAt <= 3;
            const bool mainReplaced = failAt == 6;  // only the folder flush after the rename failed
            if (backupStep) {
                EXPECT_TRUE(ok);
                EXPECT_TRUE(cap.ContainsSubstring("Save Bak Error:"));
                EXPECT_FALSE(Models::Dirty);
            } else {
                EXPECT_FALSE(ok);
                EXPECT_TRUE(Models::Dirty);
            }
            EXPECT_FALSE(stdfs::exists(dir.File("op.d0.tmp")));
            EXPECT_FALSE(stdfs::exists(dir.File("op.d1.tmp")));

            int mainGold = SavedGold(dir.File("op.d0"));
            int bakGold = SavedGold(dir.File("op.d1"));
            if (backupStep || mainReplaced) {
                EXPECT_EQ(mainGold, 30);
            } else {
                EXPECT_EQ(mainGold, 20);
            }
            EXPECT_TRUE(bakGold == 10 || bakGold == 20) << bakGold;

            Models restarted(dir.str());
            restarted.Init();
            EXPECT_EQ(restarted.GetPlayerData().gold, mainGold);

            // The next request saves normally.
            m.GetPlayerData().gold = 40;
            EXPECT_TRUE(m.SaveToFile(true));
            EXPECT_EQ(SavedGold(dir.File("op.d0")), 40);
            EXPECT_EQ(SavedGold(dir.File("op.d1")), mainGold);
        }
    }
}

TEST(ModelsFaults, DamagedMainThatCannotBeMovedAsideIsNeverOverwritten) {
    TempDir dir;
    {
        Models first(dir.str());
        first.Init();
        first.GetPlayerData().gold = 12;
        first.SaveToFile(true);
    }
    progress_test::WriteAll(dir.File("op.d0"), "{broken");
    auto fs = std::make_shared<FaultyFileSystem>();
    fs->failIf = [](const std::string& op) { return op.rfind("rename op.d0 op.d0.bad-", 0) == 0; };
    engine::LogCapture cap;
    Models m(dir.str(), fs);
    m.Init();
    EXPECT_EQ(m.GetPlayerData().gold, 15);  // the backup
    EXPECT_TRUE(cap.ContainsSubstring("could not be kept aside"));

    // While the rename keeps failing no save goes over either file.
    m.GetPlayerData().gold = 50;
    Models::Dirty = true;
    EXPECT_FALSE(m.SaveToFile(true));
    EXPECT_EQ(ReadAll(dir.File("op.d0")), "{broken");
    EXPECT_TRUE(Models::Dirty);

    // Once it works the damaged file is kept and the save goes through; the backup stays.
    fs->failIf = nullptr;
    EXPECT_TRUE(m.SaveToFile(true));
    EXPECT_EQ(SavedGold(dir.File("op.d0")), 50);
    EXPECT_EQ(SavedGold(dir.File("op.d1")), 15);
}

TEST(ModelsFaults, UnwritableFolderFailsCleanly) {
    TempDir dir;
    auto fs = std::make_shared<FaultyFileSystem>();
    fs->failAt = 2;  // after the two removals of the load: the folder cannot be made
    engine::LogCapture cap;
    Models m(dir.str(), fs);
    Models::Dirty = true;
    m.Init();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Save Error:Read-only file system"));
    EXPECT_TRUE(Models::Dirty);
    EXPECT_EQ(m.GetPlayerData().gold, 15);  // the new player is still there to play with
}

}  // namespace
