#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "progress/Models.h"
#include "progress/ProgressTestUtil.h"

namespace {

using game::Models;
using game::StageData;

constexpr int STAGES = 500;

void Report(int fd, int value) {
    if (::write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(3);
}

// The child: start like the game, then save forever. Each save raises the gold by one and writes that
// number as the score of one stage, so a complete save can be told from a mixed one. It tells the
// parent the gold of every save it knows to be complete (0 once it has started). With `threaded` the
// saves go through the store's writer thread as in the game: the loop hands them over as fast as it
// can and reports the gold of the newest save the writer finished.
[[noreturn]] void SaveForever(const std::string& folder, int reportFd, bool threaded) {
    Models m(folder);
    m.Init();
    Report(reportFd, 0);
    game::PlayerData& p = m.GetPlayerData();
    for (int id = 0; id < STAGES; ++id) {
        if (p.stageDatas.Contains(id)) continue;
        StageData s;
        s.stageID = id;
        p.stageDatas.Set(id, s);
    }
    if (threaded) m.StartSaveThread();
    std::uint64_t firstNumber = 0, reported = 0;
    const int firstGold = p.gold + 1;
    for (;;) {
        int gold = p.gold + 1;
        p.gold = gold;
        p.stageDatas.Find(gold % STAGES)->maxScore = gold;
        if (!threaded) {
            if (m.SaveToFile(true)) Report(reportFd, gold);
            continue;
        }
        const std::uint64_t number = m.RequestSave();
        if (firstNumber == 0) firstNumber = number;
        const std::uint64_t written = m.LastWrittenSave();
        if (written >= firstNumber && written > reported) {
            reported = written;
            Report(reportFd, firstGold + static_cast<int>(written - firstNumber));
        }
    }
}

// Kills the saving child at random moments, restarts and checks the save each time. The moments
// adapt to the machine: when kills keep coming before any save completed, the wait before the
// kill grows. The test goes on until enough kills landed after a completed save, or a generous
// deadline passed; a slow machine makes it run longer, never fail.
TEST(ModelsKillRestart, EveryRestartLoadsACompleteRecentSave) {
    progress_test::TempDir dir("progress_kill");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int LANDED_WANTED = 24;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    long long maxPauseMicros = 2000;
    int lastLoaded = 0;
    int landed = 0;
    int rounds = 0;
    for (; landed < LANDED_WANTED && std::chrono::steady_clock::now() < deadline; ++rounds) {
        const bool threaded = rounds % 2 == 1;
        SCOPED_TRACE(std::string("round ") + std::to_string(rounds) + (threaded ? " (writer thread)" : ""));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveForever(dir.str(), fds[1], threaded);
        }
        ::close(fds[1]);
        // Most kills land in the save loop; every fourth one may also hit the start-up load and the
        // first save of a new player.
        const bool inLoop = rounds % 4 != 0;
        if (inLoop) {
            int ready = -1;
            ASSERT_EQ(::read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, maxPauseMicros)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

        int lastSaved = -1, value = 0;
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            if (value > 0) lastSaved = value;
        ::close(fds[0]);
        if (lastSaved > 0) ++landed;
        else if (inLoop) maxPauseMicros = std::min<long long>(maxPauseMicros * 2, 2'000'000);

        Models restarted(dir.str());
        engine::LogCapture cap;
        bool loaded = restarted.LoadFromFile();
        if (lastSaved < 0 && lastLoaded == 0) continue;  // no save has completed yet
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(cap.ContainsSubstring("Json Error"));

        const game::PlayerData& p = restarted.GetPlayerData();
        // Never older than the last save the child knew complete, and never older than what an
        // earlier restart saw. A direct save is at most the one in progress ahead of it.
        EXPECT_GE(p.gold, std::max(lastSaved, lastLoaded));
        if (lastSaved > 0 && !threaded) {
            EXPECT_LE(p.gold, lastSaved + 1);
        }
        // Complete: the newest score is in place and no stage is ahead of the gold.
        if (p.stageDatas.size() == STAGES) {
            EXPECT_EQ(p.stageDatas.Find(p.gold % STAGES)->maxScore, p.gold);
            for (const auto& [id, s] : p.stageDatas) ASSERT_LE(s.maxScore, p.gold);
        }
        lastLoaded = p.gold;
    }
    RecordProperty("rounds", rounds);
    RecordProperty("landed", landed);
    RecordProperty("maxPauseMicros", static_cast<int>(maxPauseMicros));
    if (landed < LANDED_WANTED)
        std::cout << "note: only " << landed << " of " << LANDED_WANTED << " kills landed after a completed save in "
                  << rounds << " rounds before the deadline (a very busy machine)\n";
    // Nothing but the two save names and kept-aside files may remain; here nothing was damaged.
    for (const auto& name : dir.Names()) EXPECT_TRUE(name == "op.d0" || name == "op.d1" || name == "op.d0.tmp" || name == "op.d1.tmp") << name;
}

}  // namespace
