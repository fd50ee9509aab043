// Saves handed to the writer: kept until a write succeeds, tried again after a growing pause, the
// newest one winning over a waiting one, and written before quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/core/Log.h"
#include "progress/Models.h"
#include "progress/ProgressTestUtil.h"
#include "progress/SaveWriter.h"

namespace {

using game::Models;
using game::SaveWriter;
using namespace std::chrono_literals;
using progress_test::FaultyFileSystem;
using progress_test::TempDir;
using Json = game::ModelDataBase::Json;

int SavedGold(const std::string& path) {
    return Json::parse(progress_test::ReadAll(path).substr(3))["user"]["gold"].get<int>();
}

// A clock the test moves by hand.
struct FakeClock {
    SaveWriter::Clock::time_point t{std::chrono::hours(1)};
    std::function<SaveWriter::Clock::time_point()> Fn() {
        return [this] { return t; };
    }
};

TEST(SaveWriter, PauseGrowsToAFewSeconds) {
    const std::pair<int, std::chrono::milliseconds> cases[] = {{0, 0ms},    {1, 250ms},   {2, 500ms}, {3, 1000ms},
                                                                {4, 2000ms}, {5, 4000ms}, {9, 4000ms}};
    for (auto [failures, pause] : cases) EXPECT_EQ(SaveWriter::RetryPause(failures), pause) << failures;
}

// A result saved while the disk fails is not lost: the request stays until a write works, tried
// again only after each pause, and nothing else has to change for it to be written.
TEST(SaveWriter, FailedSaveIsRetriedAfterAGrowingPauseUntilItIsWritten) {
    TempDir dir;
    auto fs = std::make_shared<FaultyFileSystem>();
    FakeClock clock;
    Models m(dir.str(), fs, clock.Fn());
    m.Init();
    m.GetPlayerData().gold = 77;
    Models::Dirty = true;
    m.NotifySaveData();

    int mainWrites = 0;
    bool diskBroken = true;
    fs->failIf = [&](const std::string& op) {
        if (op == "write op.d0.tmp") ++mainWrites;
        return diskBroken && op == "write op.d0.tmp";
    };
    engine::LogCapture cap;
    m.Update();
    EXPECT_EQ(mainWrites, 1);
    EXPECT_TRUE(m.SavePending()) << "the failed save is kept";
    EXPECT_TRUE(cap.ContainsSubstring("Save Error:"));

    // Each retry waits for its pause: 250 ms, then 500 ms, then 1 s.
    for (auto pause : {250ms, 500ms, 1000ms}) {
        clock.t += pause - 1ms;
        m.Update();
        EXPECT_EQ(m.Writer().Failures(), mainWrites) << "no retry before the pause is over";
        clock.t += 1ms;
        const int before = mainWrites;
        m.Update();
        EXPECT_EQ(mainWrites, before + 1);
    }
    EXPECT_EQ(SavedGold(dir.File("op.d0")), 15) << "the first save is still there";
    EXPECT_TRUE(Models::Dirty);

    // The disk recovers: the next retry writes the result though nothing changed since.
    diskBroken = false;
    clock.t += 2000ms;
    m.Update();
    EXPECT_FALSE(m.SavePending());
    EXPECT_EQ(SavedGold(dir.File("op.d0")), 77);
    EXPECT_FALSE(Models::Dirty);
    EXPECT_EQ(m.Writer().Failures(), 0);
}

// Quitting during a pause tries the waiting save once more at once; a newer save replaces a waiting one.
TEST(SaveWriter, QuitTriesOnceMoreAndANewerSaveReplacesAWaitingOne) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "writer thread" : "inline");
        TempDir dir;
        auto fs = std::make_shared<FaultyFileSystem>();
        FakeClock clock;
        Models m(dir.str(), fs, threaded ? SaveWriter::Clock::now : clock.Fn());
        m.Init();
        if (threaded) m.StartSaveThread();
        std::atomic<bool> diskBroken = true;  // read by the writer thread
        fs->failIf = [&](const std::string& op) { return diskBroken && op == "write op.d0.tmp"; };
        m.GetPlayerData().gold = 20;
        m.RequestSave();
        m.WaitForSaves();
        EXPECT_TRUE(m.SavePending());
        m.GetPlayerData().gold = 30;  // waits behind the failed one's pause and replaces it
        m.RequestSave();
        diskBroken = false;
        EXPECT_TRUE(m.FinishSaves());
        EXPECT_FALSE(m.SavePending());
        EXPECT_EQ(SavedGold(dir.File("op.d0")), 30);
        EXPECT_EQ(SavedGold(dir.File("op.d1")), 15) << "the backup holds the save before it";
    }
}

// The writer thread: hand-overs never wait for a write in progress, only the newest of the saves
// that queued behind it is written, and quitting waits for it.
TEST(SaveWriter, HandOverNeverWaitsAndOnlyTheNewestQueuedSaveIsWritten) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false, started = false;
    std::vector<std::string> written;
    SaveWriter writer([&](const SaveWriter::Job& job) {
        std::unique_lock<std::mutex> lk(m);
        started = true;
        cv.notify_all();
        if (job.text == "first") cv.wait(lk, [&] { return release; });
        written.push_back(job.text);
        return true;
    });
    writer.StartThread();
    writer.Submit("first");
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return started; });
    }
    // The first write is held on the disk; these return at once (a wait here would hang the test).
    writer.Submit("second");
    const std::uint64_t third = writer.Submit("third");
    EXPECT_TRUE(writer.Pending());
    EXPECT_EQ(writer.LastWritten(), 0u);
    {
        std::lock_guard<std::mutex> lk(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(written, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(writer.LastWritten(), third);
}

}  // namespace
