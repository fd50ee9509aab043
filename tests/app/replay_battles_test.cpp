// Replays: 100 battles of `tiles play` from random touch scripts (early, late, wrong lanes, misses,
// strays, revives taken and declined, one to three passes) re-simulated from the replays they wrote to
// the same JSON, byte for byte, with history lines that agree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "battle/BattleReplay.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"
#include "game/PlayCommand.h"
#include "game/PlayRun.h"
#include "support/RandomPlayer.h"

namespace game {
namespace {

namespace fs = std::filesystem;
const std::string CONTENT = std::string(TILES_SOURCE_DIR) + "/content";

// A player over the chart: presses moved by up to ±120 ms (early and late), a share of the tiles left
// alone (misses), half that share of presses on the lane beside (wrong lane), and a stray press in about
// half the passes.
testplayer::RandomPlayer Player(double missShare) {
    testplayer::RandomPlayer player;
    player.jitterMs = 35;
    player.missShare = missShare;
    player.wrongLaneShare = missShare / 2;
    player.wrongLanes = 1;
    player.maxStrays = 1;
    return player;
}

std::shared_ptr<BattleReplay> Parse(const std::string& text) {
    auto replay = std::make_shared<BattleReplay>();
    std::string error;
    EXPECT_TRUE(BattleReplay::FromText(text, *replay, error)) << error;
    return replay;
}

// One battle played from a random script; the result and the replay it wrote.
struct Played {
    PlayResult result;
    std::string json;
};

Played PlayRandom(const std::string& song, uint32_t seed, int32_t loops, bool revive, double missShare, bool autoPlay = false) {
    PlayOptions options;
    options.song = song;
    options.seed = seed;
    options.loops = loops;
    options.revive = revive;
    options.autoPlay = autoPlay;
    options.contentDir = CONTENT;
    PlayExtras extras;
    std::mt19937 rng(seed);
    if (!autoPlay) {
        extras.scriptFromChart = [&](const VexaBattleData& chart, double division, int32_t rate) {
            return testplayer::RandomScript(Player(missShare), chart, division, rate, loops, rng);
        };
    }
    Played p;
    std::string error;
    EXPECT_TRUE(PlaySong(options, p.result, error, extras)) << error;
    EXPECT_EQ(p.result.problem, "");
    p.json = PlayResultJson(p.result);
    return p;
}

#ifndef TILES_REPLAY_BATTLES
#define TILES_REPLAY_BATTLES 100
#endif
constexpr int kBattles = TILES_REPLAY_BATTLES;

TEST(Replay, RandomBattlesReSimulateToTheSameResultAndTheHistoryAgrees) {
    engine::Log::SetConsoleOutput(false);
    const std::vector<std::string> songs = {"FrereJacques", "OdeToJoy", "AmazingGrace", "TwinkleStar", "MinuetInG", "JingleBells"};
    std::mt19937 plans(2024);
    int revivesTaken = 0, revivesDeclined = 0, multiPass = 0, withErrors = 0, withMisses = 0, early = 0, late = 0;
    for (int b = 0; b < kBattles; ++b) {
        // Most players fail soon (short battles); every tenth plays a short song cleanly through
        // several passes.
        const bool clean = b % 10 == 0;
        const std::string song = clean ? (b % 20 == 0 ? "FrereJacques" : "TwinkleStar") : songs[static_cast<size_t>(b) % songs.size()];
        const uint32_t seed = static_cast<uint32_t>(plans());
        const int32_t loops = clean ? 2 + static_cast<int32_t>(plans() % 2) : 1 + static_cast<int32_t>(plans() % 3);
        const bool revive = plans() % 2 == 0;
        const double missShare = clean ? 0.0 : 0.04 + 0.08 * static_cast<double>(plans() % 4);
        const Played first = PlayRandom(song, seed, loops, revive, missShare, b % 25 == 7);
        SCOPED_TRACE("battle " + std::to_string(b) + ": " + song + " seed " + std::to_string(seed));
        ASSERT_FALSE(first.result.replayText.empty());
        const std::shared_ptr<BattleReplay> replay = Parse(first.result.replayText);

        // The history line names the replay and says what it says.
        ASSERT_FALSE(first.result.history.empty());
        const PlayHistoryEntry& line = first.result.history.back();
        EXPECT_EQ(line.replay, first.result.replayName);
        EXPECT_EQ(line.songId, replay->songId);
        EXPECT_EQ(line.song, replay->song);
        EXPECT_EQ(line.passes, replay->result.passes);
        EXPECT_EQ(line.score, replay->result.score);
        EXPECT_EQ(line.medal, replay->result.medal);
        EXPECT_EQ(line.accuracy.accuracy, replay->result.accuracy.accuracy);
        EXPECT_EQ(line.accuracy.perQuality, replay->result.accuracy.perQuality);
        EXPECT_EQ(line.accuracy.misses, replay->result.accuracy.misses);
        EXPECT_EQ(replay->seed, seed);
        EXPECT_EQ(replay->result.score, first.result.score);
        EXPECT_EQ(replay->log.passSpeeds.size(), static_cast<size_t>(first.result.passes) + (first.result.passes < loops ? 1 : 0));

        PlayOptions again;
        again.replay = replay;
        again.contentDir = CONTENT;
        PlayResult second;
        std::string error;
        ASSERT_TRUE(PlaySong(again, second, error)) << error;
        EXPECT_EQ(PlayResultJson(second), first.json);
        // The re-simulation writes the same touches and answers again.
        const std::shared_ptr<BattleReplay> rewritten = Parse(second.replayText);
        EXPECT_EQ(rewritten->log.touches, replay->log.touches);
        EXPECT_EQ(rewritten->log.revives, replay->log.revives);

        for (const ReplayRevive& r : replay->log.revives) (r.taken ? revivesTaken : revivesDeclined)++;
        multiPass += first.result.passes >= 2;
        withErrors += first.result.accuracy.errors > 0;
        withMisses += first.result.accuracy.misses > 0;
        early += first.result.accuracy.early;
        late += first.result.accuracy.late;
    }
    // The hundred battles cover what the replays must carry (a shortened run plays only a prefix).
    if (kBattles < 100) return;
    EXPECT_GT(revivesTaken, 5);
    EXPECT_GT(revivesDeclined, 5);
    EXPECT_GT(multiPass, 3);
    EXPECT_GT(withErrors, 5);
    EXPECT_GT(withMisses, 5);
    EXPECT_GT(early, 100);
    EXPECT_GT(late, 100);
}

}  // namespace
}  // namespace game
