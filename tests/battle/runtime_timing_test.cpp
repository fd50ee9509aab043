// Timing against the music on the headless engine: presses placed between frames at exact moments
// are graded at their own moments at any frame rate, the player's audio offset moves judging and the
// visual offset only the picture, the state clocks count real time, an audio stall is followed, and
// the field rejoins the music after a revive's slow-down.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "battle/BattleCmds.h"
#include "engine/audio/PlayerOffsets.h"
#include "runtime_fixture.h"

namespace game {
namespace {

using testing::HeadlessBattle;
using testing::MakeChart;
using testing::TileSpec;

constexpr double DIV = 22050.0;  // samples per beat division (0.5 s at 44100 Hz)
constexpr double RATE = 44100.0;

// Singles one division apart from division 2 on, never twice in a lane.
std::shared_ptr<VexaBattleData> Singles(int count) {
    std::vector<TileSpec> tiles;
    for (int i = 0; i < count; ++i) tiles.push_back({PlayNodeType::Single, {i % 4}, 2.0f + static_cast<float>(i), 1.0f});
    return MakeChart(tiles);
}

struct Offsets {
    explicit Offsets(double audioMs, double visualMs = 0) {
        engine::PlayerOffsets::SetAudioMs(audioMs);
        engine::PlayerOffsets::SetVisualMs(visualMs);
    }
    ~Offsets() {
        engine::PlayerOffsets::SetAudioMs(0);
        engine::PlayerOffsets::SetVisualMs(0);
    }
};

// Singles at these divisions, lanes 0, 1, 2, ...
std::shared_ptr<VexaBattleData> SinglesAt(const std::vector<float>& starts) {
    std::vector<TileSpec> tiles;
    for (size_t i = 0; i < starts.size(); ++i) tiles.push_back({PlayNodeType::Single, {static_cast<int32_t>(i % 4)}, starts[i], 1.0f});
    return MakeChart(tiles);
}

// A battle whose run has just begun, with every graded press recorded.
struct TimedBattle {
    TimedBattle(int tiles, double step, std::function<double()> steps = nullptr)
        : TimedBattle([tiles] { return Singles(tiles); }, (tiles + 6) * DIV, step) {
        if (steps) battle.backend->SetStepFunction(std::move(steps));
    }
    TimedBattle(std::function<std::shared_ptr<VexaBattleData>()> chart, double clipSamples, double step)
        : battle(HeadlessBattle::Fixed(std::move(chart)), static_cast<int32_t>(clipSamples), false, step) {
    }
    // Presses the start tile and runs to the first run frame; answers the moment the music started.
    bool Begin() {
        if (!battle.StartRun() || !battle.RunUntilState(BattleState::Run)) return false;
        battle.run().onJudgedPress = [this](const BattleJudgedPress& p) { presses.push_back(p); };
        musicStart = battle.engine->backend().RealTime();
        return true;
    }
    // How late a press was graded, in milliseconds.
    double LateMs(const BattleJudgedPress& p) const {
        return (p.headLine + battle.battle().judgeLineOffset - p.blockStart) * DIV / RATE * 1000.0;
    }
    double FieldMinusMusicMs() {
        BattleMainController& c = battle.battle();
        const double field = (battle.run().headLineBeatDiv - c.HeadLineAtSample(0.0)) * DIV;
        return (field - c.AudioManager()->ExactSample()) / RATE * 1000.0;
    }

    HeadlessBattle battle;
    std::vector<BattleJudgedPress> presses;
    double musicStart = 0;
};

TEST(BattleTiming, PressesBetweenFramesAreGradedAtTheirOwnMoments) {
    struct Case {
        const char* name;
        double step;
        bool jitter;
        double audioOffsetMs;
        double pressLateMs;  // how long after the note the finger goes down
        double wantLateMs;   // how late the judge must find it
        TouchJudgeQuality want = TouchJudgeQuality::Perfect;
    };
    const Case cases[] = {
        {"30 fps", 1.0 / 30.0, false, 0, 0, 0},
        {"50 fps", 1.0 / 50.0, false, 0, 0, 0},
        {"144 fps", 1.0 / 144.0, false, 0, 0, 0},
        {"frames of 14 to 20 ms", 1.0 / 60.0, true, 0, 0, 0},
        {"a press 12 ms late", 1.0 / 60.0, false, 0, 12, 12},
        {"a press 7 ms early", 1.0 / 30.0, false, 0, -7, -7},
        {"audio offset +30, heard 30 ms late", 1.0 / 60.0, false, 30, 30, 0},
        {"audio offset -20, heard 20 ms early", 1.0 / 50.0, false, -20, -20, 0},
        {"audio offset +30 on presses on the sound", 1.0 / 60.0, false, 30, 0, -30},
        // The windows (40 ms Perfect, 70 ms Great) hold their edges.
        {"exactly 40 ms late", 1.0 / 60.0, false, 0, 40, 40, TouchJudgeQuality::Perfect},
        {"exactly 40 ms early", 1.0 / 144.0, false, 0, -40, -40, TouchJudgeQuality::Perfect},
        {"41 ms late", 1.0 / 60.0, false, 0, 41, 41, TouchJudgeQuality::Great},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Offsets offsets(c.audioOffsetMs);
        uint32_t word = 12345;
        auto steps = [&word] {
            word = word * 1664525u + 1013904223u;
            return (14.0 + 6.0 * (word >> 8) / 16777216.0) / 1000.0;
        };
        TimedBattle t(8, c.step, c.jitter ? std::function<double()>(steps) : nullptr);
        ASSERT_TRUE(t.Begin());
        for (int i = 0; i < 8; ++i) {
            // Tile i starts at division 2 + i: that many half seconds after the music began.
            const double at = t.musicStart + (2.0 + i) * 0.5 + c.pressLateMs / 1000.0;
            t.battle.backend->LaneKeyAt(at, i % 4, true);
            t.battle.backend->LaneKeyAt(at + 0.04, i % 4, false);
        }
        ASSERT_TRUE(t.battle.RunUntil([&] { return t.presses.size() == 8u || t.battle.state() != BattleState::Run; }, 2000));
        ASSERT_EQ(t.presses.size(), 8u) << "state " << BattleStateName(t.battle.state());
        for (const BattleJudgedPress& p : t.presses) {
            EXPECT_NEAR(t.LateMs(p), c.wantLateMs, 0.05) << "tile " << p.nodeId;
            EXPECT_EQ(p.quality, c.want) << "tile " << p.nodeId;
        }
    }
}

TEST(BattleTiming, TheVisualOffsetMovesTheTilesDrawnAndNotTheJudge) {
    for (double visualMs : {0.0, 40.0}) {
        SCOPED_TRACE(visualMs);
        Offsets offsets(0, visualMs);
        TimedBattle t(4, 1.0 / 60.0);
        ASSERT_TRUE(t.Begin());
        t.battle.backend->LaneKeyAt(t.musicStart + 1.0, 0, true);
        t.battle.backend->LaneKeyAt(t.musicStart + 1.04, 0, false);
        ASSERT_TRUE(t.battle.RunUntil([&] { return !t.presses.empty(); }, 200));
        EXPECT_NEAR(t.LateMs(t.presses.front()), 0.0, 0.05);
        t.battle.Frame();
        // Tile 2 (division 3) drawn where the field will be visualMs later: 40 ms is 0.08 divisions.
        const auto& moves = t.battle.effects().lastMove;
        auto it = std::find_if(moves.begin(), moves.end(), [](const BattleNodeMoveData& m) { return m.id == 2; });
        ASSERT_NE(it, moves.end());
        const double head = t.battle.run().headLineBeatDiv + visualMs / 1000.0 * RATE / DIV;
        EXPECT_NEAR(it->y, (3.0 - head) / t.battle.run().displayLength, 1e-5);
    }
}

TEST(BattleTiming, StateClocksCountRealTimeAtMostATwentiethOfASecondAFrame) {
    struct Case {
        double step;
        int frames;  // frames the half-second error sequence takes
    };
    for (const Case c : {Case{1.0 / 30.0, 15}, Case{1.0 / 144.0, 72}, Case{0.2, 10}}) {
        SCOPED_TRACE(c.step);
        TimedBattle t(8, c.step);
        ASSERT_TRUE(t.Begin());
        // Lane 3 during tile 0 (lane 0): an error.
        t.battle.backend->LaneKeyAt(t.musicStart + 1.0, 3, true);
        ASSERT_TRUE(t.battle.RunUntilState(BattleState::Error, 400));
        int frames = 0;
        ASSERT_TRUE(t.battle.RunUntil([&] { ++frames; return t.battle.state() == BattleState::Die; }, 400));
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(BattleTiming, TheFieldFollowsAStalledAudioDeviceAndAnAudioJumpIsCaughtUp) {
    // The first tile comes at 20 s: nothing to press meanwhile.
    TimedBattle t([] { return SinglesAt({40.0f}); }, 50 * DIV, 1.0 / 60.0);
    ASSERT_TRUE(t.Begin());
    t.battle.backend->StallAudio(t.musicStart + 1.0, 0.2);
    double worst = 0;
    for (int i = 0; i < 180; ++i) {
        t.battle.Frame();
        worst = std::max(worst, std::fabs(t.FieldMinusMusicMs()));
    }
    EXPECT_LT(worst, 0.01) << "the field stands while the music does";

    // A seek of the music is a real jump: the correction takes the field there within seconds.
    engine::AudioSource& music = *t.battle.scene.music;
    music.SetTimeSamples(music.timeSamples() + static_cast<int>(0.5 * RATE));
    t.battle.Frame();
    EXPECT_GT(std::fabs(t.FieldMinusMusicMs()), 400.0);
    EXPECT_GT(t.battle.battle().sampleOffsetFactor, 1.0f);
    ASSERT_TRUE(t.battle.RunUntil([&] { return std::fabs(t.FieldMinusMusicMs()) < 60.0; }, 180)) << t.FieldMinusMusicMs();
}

TEST(BattleTiming, AfterARevivesSlowDownTheFieldRejoinsTheMusicWithinASecond) {
    // Tile 0 is missed and revived; the next tile is far enough away for the field to rejoin first.
    TimedBattle t([] { return SinglesAt({2.0f, 20.0f}); }, 30 * DIV, 1.0 / 60.0);
    t.battle.services().preloader.reliveSlowDownDuration = 1.5f;
    ASSERT_TRUE(t.Begin());
    // Nobody plays: tile 0 is missed, the battle dies and is revived.
    ASSERT_TRUE(t.battle.RunUntilState(BattleState::Die, 400));
    BattleCmdManager& queue = *t.battle.battle().CMDManager();
    queue.AddCmd(queue.Factory().CreateReliveCmd({}, 0.0f, BattleCmdLevel::Normal));
    ASSERT_TRUE(t.battle.RunUntilState(BattleState::ReStart, 5));
    const float restartHead = static_cast<float>(t.battle.run().headLineBeatDiv);
    // A lane key presses at the judge line, where the waiting tile's start is.
    const double now = t.battle.engine->backend().RealTime();
    t.battle.backend->LaneKeyAt(now, 0, true);
    t.battle.backend->LaneKeyAt(now + 0.03, 0, false);
    ASSERT_TRUE(t.battle.RunUntilState(BattleState::Run, 5));
    EXPECT_NEAR(t.FieldMinusMusicMs(), 0.0, 0.05) << "on the music when the start tile is pressed";
    EXPECT_NEAR(t.battle.run().headLineBeatDiv, restartHead, 1e-4) << "and the field did not jump";

    const double slowedUntil = t.battle.engine->backend().RealTime() + 1.5;
    double lagAtEnd = 0;
    t.battle.RunUntil([&] { return t.battle.engine->backend().RealTime() >= slowedUntil; }, 200);
    lagAtEnd = -t.FieldMinusMusicMs();
    EXPECT_GT(lagAtEnd, 300.0) << "the field ramps up behind the music";
    int frames = 0;
    ASSERT_TRUE(t.battle.RunUntil([&] { ++frames; return std::fabs(t.FieldMinusMusicMs()) < 1e-3; }, 200));
    EXPECT_LE(frames, 61) << "back on the music within a second";
    EXPECT_EQ(t.battle.state(), BattleState::Run);
}

}  // namespace
}  // namespace game
