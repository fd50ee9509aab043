#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "progress/Models.h"
#include "progress/ProgressTestUtil.h"

namespace {

using game::Models;
using game::StageData;

constexpr int STAGES = 500;

// The child: start like the game, then save forever. Each save raises the gold by one and writes that
// number as the score of one stage, so a complete save can be told from a mixed one. After every save
// that reported success it tells the parent the gold it saved (0 once it has started).
[[noreturn]] void SaveForever(const std::string& folder, int reportFd) {
    Models m(folder);
    m.Init();
    int ready = 0;
    if (::write(reportFd, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) ::_exit(3);
    game::PlayerData& p = m.GetPlayerData();
    for (int id = 0; id < STAGES; ++id) {
        if (p.stageDatas.Contains(id)) continue;
        StageData s;
        s.stageID = id;
        p.stageDatas.Set(id, s);
    }
    for (;;) {
        int gold = p.gold + 1;
        p.gold = gold;
        p.stageDatas.Find(gold % STAGES)->maxScore = gold;
        if (m.SaveToFile(true)) {
            if (::write(reportFd, &gold, sizeof gold) != static_cast<ssize_t>(sizeof gold)) ::_exit(3);
        }
    }
}

TEST(ModelsKillRestart, EveryRestartLoadsACompleteRecentSave) {
    progress_test::TempDir dir("progress_kill");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Kills fall anywhere within about four saves, whatever this build's speed.
    long long saveMicros = 0;
    {
        progress_test::TempDir probe("progress_probe");
        Models m(probe.str());
        m.Init();
        for (int id = 0; id < STAGES; ++id) m.GetPlayerData().stageDatas[id].stageID = id;
        auto t0 = std::chrono::steady_clock::now();
        m.SaveToFile(true);
        saveMicros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    }
    std::uniform_int_distribution<long long> pause(0, 4 * saveMicros + 1000);  // microseconds before the kill

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    int lastLoaded = 0;
    int roundsWithSaves = 0;
    int rounds = 0;
    for (; rounds < 80 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveForever(dir.str(), fds[1]);
        }
        ::close(fds[1]);
        // Most kills land in the save loop; every fourth one may also hit the start-up load and
        // the first save of a new player.
        if (rounds % 4 != 0) {
            int ready = -1;
            ASSERT_EQ(::read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

        int lastSaved = -1, value = 0;
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            if (value > 0) lastSaved = value;
        ::close(fds[0]);
        if (lastSaved > 0) ++roundsWithSaves;

        Models restarted(dir.str());
        engine::LogCapture cap;
        bool loaded = restarted.LoadFromFile();
        if (lastSaved < 0 && lastLoaded == 0) continue;  // no save has completed yet
        ASSERT_TRUE(loaded) << "round " << rounds;
        EXPECT_FALSE(cap.ContainsSubstring("Json Error")) << "round " << rounds;

        const game::PlayerData& p = restarted.GetPlayerData();
        // Never older than the last save the child completed (its rename had happened), and never
        // older than what an earlier restart saw.
        EXPECT_GE(p.gold, std::max(lastSaved, lastLoaded)) << "round " << rounds;
        if (lastSaved > 0) {
            EXPECT_LE(p.gold, lastSaved + 1) << "round " << rounds;
        }
        // Complete: the newest score is in place and no stage is ahead of the gold.
        if (p.stageDatas.size() == STAGES) {
            EXPECT_EQ(p.stageDatas.Find(p.gold % STAGES)->maxScore, p.gold) << "round " << rounds;
            for (const auto& [id, s] : p.stageDatas) ASSERT_LE(s.maxScore, p.gold);
        }
        lastLoaded = p.gold;
    }
    RecordProperty("rounds", rounds);
    RecordProperty("roundsWithSaves", roundsWithSaves);
    EXPECT_GE(rounds, 20);
    EXPECT_GE(roundsWithSaves, rounds / 4) << "the kills came too early to test anything";
    // Nothing but the two save names and kept-aside files may remain; here nothing was damaged.
    for (const auto& name : dir.Names()) EXPECT_TRUE(name == "op.d0" || name == "op.d1" || name == "op.d0.tmp" || name == "op.d1.tmp") << name;
}

}  // namespace
