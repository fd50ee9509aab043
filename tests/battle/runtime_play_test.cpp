// Headless battles played with scripted fingers: where presses count, errors, holds, two fingers,
// what score, combo and medal publish, and how timing offsets are graded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "app/DataMonitorCenter.h"
#include "runtime_fixture.h"

namespace game {
namespace {

using testing::HeadlessBattle;
using testing::MakeChart;
using testing::TileSpec;

constexpr int32_t DIV = 22050;  // samples per beat division (120 bpm, one beat per division: 0.5 s)

// Drives the fingers of one battle: presses land when the judge line reaches a chart position.
struct Player {
    explicit Player(HeadlessBattle& b) : battle(b) {}

    float Judge() const { return battle.run().headLineBeatDiv + battle.battle().judgeLineOffset; }
    // Where the judge line will be after one more frame of play.
    float NextJudge() const { return Judge() + battle.battle().SecondToBeatDiv(BattleMainController::BATTLE_STEP); }
    // The normalised height of chart position p in the coming frame.
    float HeightOf(float p) const {
        const float nextHead = battle.run().headLineBeatDiv + battle.battle().SecondToBeatDiv(BattleMainController::BATTLE_STEP);
        return (p - nextHead) / battle.battle().displayLength;
    }
    // Plays frames until the judge line is about to pass p.
    bool WaitForJudge(float p) {
        return battle.RunUntil(
            [&] { return (battle.state() == BattleState::Run || battle.state() == BattleState::Start) && NextJudge() >= p; }, 4000);
    }
    // A tap at the judge line in a lane, once the judge line reaches p.
    void TapAt(float p, int32_t lane, int finger = 1) {
        ASSERT_TRUE(WaitForJudge(p));
        battle.Tap(finger, HeadlessBattle::Pixel(lane, HeightOf(NextJudge())));
    }
    void Down(float p, int32_t lane, int finger) {
        ASSERT_TRUE(WaitForJudge(p));
        battle.backend->TouchDown(finger, HeadlessBattle::Pixel(lane, HeightOf(NextJudge())));
        battle.Frame();
    }

    HeadlessBattle& battle;
};

std::vector<TileSpec> SinglesOnLanes(int count) {
    std::vector<TileSpec> tiles;
    for (int i = 0; i < count; ++i) tiles.push_back({PlayNodeType::Single, {i % 4}, static_cast<float>(i), 1.0f});
    return tiles;
}

int ScoreKey() { return DataMonitorCenter::Instance().GetAs<int>("Score").value_or(-1); }
int ComboKey() { return DataMonitorCenter::Instance().GetAs<int>("Combo").value_or(-1); }

TEST(BattlePlay, PressesOnTheMusicScoreAndPublishScoreComboAndMedal) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart(SinglesOnLanes(11)); }), 20 * DIV, false);
    battle.services().preloader.baseScore = 100;
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    for (int i = 0; i < 5; ++i) player.TapAt(static_cast<float>(i), i % 4, 1 + i % 2);
    battle.Frame();
    // Twelve tiles with the start tile: five played puts the head at 6, progress one half.
    EXPECT_EQ(battle.run().GetHeadNodeIndex(), 6);
    EXPECT_EQ(ScoreKey(), 500);
    EXPECT_EQ(ComboKey(), 5);
    EXPECT_EQ(battle.services().windows.judgeImages, std::vector<int32_t>(5, 1));
    auto& monitor = DataMonitorCenter::Instance();
    EXPECT_FLOAT_EQ(monitor.GetAs<float>("BattleProcess").value_or(-1.0f), 0.5f);
    EXPECT_EQ(monitor.GetAs<int>("BattleMedal").value_or(-1), 1);
    EXPECT_FLOAT_EQ(monitor.GetAs<float>("BattleMedalPercent").value_or(-1.0f), 0.25f);
    EXPECT_EQ(battle.services().background->beatEffects, 5);
}

TEST(BattlePlay, APressOnALaterTileIsIgnoredWhileTheHeadWaits) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart(SinglesOnLanes(6)); }), 16 * DIV, false);
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    ASSERT_TRUE(player.WaitForJudge(0.2f));
    // Tile 2 (lane 1, from 1 to 2) pressed on its lane while tile 1 (lane 0) is the head.
    battle.Tap(1, HeadlessBattle::Pixel(1, player.HeightOf(1.3f)));
    EXPECT_EQ(battle.state(), BattleState::Run);
    EXPECT_TRUE(battle.effects().presses.size() == 1) << "only the start press so far";
    player.TapAt(0.3f, 0);
    EXPECT_EQ(battle.effects().presses.back().id, 1);
    EXPECT_EQ(battle.effects().presses.back().data.judgeResult.type, TouchJudgeType::Right);
}

TEST(BattlePlay, AWrongLaneInsideATileEndsInError) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart(SinglesOnLanes(6)); }), 16 * DIV, false);
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    player.TapAt(0.4f, 2);  // tile 1 lies on lane 0
    EXPECT_EQ(battle.state(), BattleState::Error);
    EXPECT_EQ(battle.effects().errors, std::vector<int32_t>{1});
    EXPECT_TRUE(battle.RunUntilState(BattleState::Die, 40));
}

TEST(BattlePlay, JustBelowATileOnlyTheRightLaneIsJudged) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart(SinglesOnLanes(6)); }), 16 * DIV, false);
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    player.TapAt(-0.3f, 3);  // 0.3 below tile 1 (still in the lead-in), wrong lane: nothing
    EXPECT_EQ(battle.state(), BattleState::Start);
    EXPECT_EQ(battle.effects().presses.size(), 1u);
    player.TapAt(-0.2f, 0);  // 0.2 below, its lane: an early press, judged
    ASSERT_EQ(battle.effects().presses.size(), 2u);
    const auto& press = battle.effects().presses.back();
    EXPECT_EQ(press.id, 1);
    EXPECT_EQ(press.data.judgeResult.qualityId, TouchJudgeQuality::Good) << "about 0.1 s early";
    EXPECT_NE(battle.state(), BattleState::Error);
}

TEST(BattlePlay, HoldsAreCreditedPerWholeDivisionAndAnEarlyReleaseBreaksTheCombo) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] {
                              return MakeChart({{PlayNodeType::Long, {1}, 0.0f, 3.0f},
                                                {PlayNodeType::Long, {2}, 3.0f, 3.0f},
                                                {PlayNodeType::Single, {0}, 6.0f, 1.0f}});
                          }),
                          16 * DIV, false);
    battle.services().preloader.baseScore = 10;
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    player.Down(0.0f, 1, 1);
    ASSERT_TRUE(battle.RunUntil([&] { return battle.run().GetHeadNodeIndex() == 2; }, 400)) << "held to its end";
    auto credits = [&](int32_t id) {
        int n = 0;
        for (const auto& p : battle.effects().presses) n += p.id == id && p.data.judgeResult.type == TouchJudgeType::Right;
        return n;
    };
    EXPECT_EQ(credits(1), 3) << "the press and two more whole divisions";
    EXPECT_EQ(ScoreKey(), 30);
    EXPECT_EQ(ComboKey(), 3);
    battle.backend->TouchUp(1);
    battle.Frame();

    player.Down(3.0f, 2, 2);
    ASSERT_TRUE(player.WaitForJudge(4.6f));
    EXPECT_EQ(credits(2), 2);
    battle.backend->TouchUp(2);
    battle.Frame();
    ASSERT_FALSE(battle.effects().presses.empty());
    EXPECT_EQ(battle.effects().presses.back().type, TouchType::Up);
    EXPECT_EQ(battle.effects().presses.back().data.judgeResult.type, TouchJudgeType::Break);
    EXPECT_EQ(ComboKey(), 0);
    EXPECT_EQ(ScoreKey(), 50);
    EXPECT_EQ(battle.run().GetHeadNodeIndex(), 3) << "released early: complete, not an error";
    EXPECT_EQ(battle.state(), BattleState::Run);
}

TEST(BattlePlay, ASecondFingerPlaysTheNextTilesWhileOneHolds) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] {
                              return MakeChart({{PlayNodeType::Long, {0}, 0.0f, 4.0f},
                                                {PlayNodeType::Single, {2}, 1.0f, 1.0f},
                                                {PlayNodeType::Double, {1, 3}, 2.0f, 1.0f},
                                                {PlayNodeType::Single, {1}, 4.0f, 1.0f}});
                          }),
                          16 * DIV, false);
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    player.Down(0.0f, 0, 1);
    player.TapAt(1.0f, 2, 2);
    ASSERT_TRUE(player.WaitForJudge(2.0f));
    battle.backend->TouchDown(3, HeadlessBattle::Pixel(1, player.HeightOf(player.NextJudge())));
    battle.backend->TouchDown(4, HeadlessBattle::Pixel(3, player.HeightOf(player.NextJudge())));
    battle.Frame();
    battle.backend->TouchUp(3);
    battle.backend->TouchUp(4);
    EXPECT_EQ(battle.run().GetHeadNodeIndex(), 1) << "the long tile is still held";
    ASSERT_TRUE(battle.RunUntil([&] { return battle.run().GetHeadNodeIndex() == 4; }, 400));
    battle.backend->TouchUp(1);
    player.TapAt(4.0f, 1, 5);
    EXPECT_EQ(battle.run().GetHeadNodeIndex(), 5);
    EXPECT_TRUE(battle.effects().errors.empty());
    EXPECT_TRUE(battle.effects().misses.empty());
    EXPECT_EQ(battle.state(), BattleState::Run);
}

// The quality the ScoreJudge windows give a timing error, worked out here on its own.
TouchJudgeQuality ExpectedQuality(float error, float playSpeed) {
    const float thresholds[] = {0.040f, 0.070f, 0.110f, 0.150f};
    for (int i = 0; i < 4; ++i) {
        const float window = playSpeed * (44100.0f * thresholds[i]) / (1.0f * 22050.0f);
        if (error <= window) return static_cast<TouchJudgeQuality>(i + 1);
    }
    return TouchJudgeQuality::NotBad;
}

TEST(BattlePlay, OffsetsFromKnownDistributionsAreGradedByTheWindows) {
    constexpr int TILES = 80;
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart(SinglesOnLanes(TILES)); }), (TILES + 6) * DIV, false);
    std::mt19937 rng(20261222);
    std::normal_distribution<double> normal(0.0, 0.06);
    std::uniform_real_distribution<double> uniform(-0.19, 0.19);
    std::vector<double> offsets;  // seconds, positive late
    for (int i = 0; i < TILES; ++i) offsets.push_back(std::clamp(i < TILES / 2 ? normal(rng) : uniform(rng), -0.2, 0.2));

    int graded = 0, mismatched = 0;
    int perQuality[5] = {};
    ASSERT_TRUE(battle.RunUntilState(BattleState::Prepare, 5));
    battle.effects().onPress = [&](const BattleStandInEffects::Press& press) {
        if (press.type != TouchType::Down || press.id == 0) return;
        const BattleNodeBase* node = battle.run().GetNode(press.id);
        const float error = std::fabs((node->Start - battle.run().headLineBeatDiv) - battle.battle().judgeLineOffset);
        const TouchJudgeQuality expected = ExpectedQuality(error, battle.battle().playSpeed);
        ++graded;
        ++perQuality[static_cast<int>(press.data.judgeResult.qualityId)];
        if (press.data.judgeResult.qualityId != expected) ++mismatched;
    };
    ASSERT_TRUE(battle.StartRun());
    Player player(battle);
    for (int i = 0; i < TILES; ++i) {
        // Two divisions per second: the offset moves the press along the chart.
        player.TapAt(static_cast<float>(i) + static_cast<float>(offsets[static_cast<size_t>(i)] * 2.0), i % 4, 1 + i % 3);
        ASSERT_TRUE(battle.state() == BattleState::Run || battle.state() == BattleState::Start) << "tile " << i;
    }
    EXPECT_EQ(graded, TILES);
    EXPECT_EQ(mismatched, 0);
    for (int q = 1; q <= 4; ++q) EXPECT_GT(perQuality[q], 0) << "quality " << q << " never drawn";
}

// Presses made exactly on the music: in the frame whose music position is nearest the tile's sound,
// at the judge line. Answers the signed error of each, in seconds (positive: the tile was past the
// judge line). The first tile sounds at the very start of the music, before a press can follow it,
// so it is left out.
std::vector<float> OnTheMusicErrors(double engineStep) {
    constexpr int TILES = 120;
    std::vector<float> errors;
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart(SinglesOnLanes(TILES)); }), (TILES + 6) * DIV, false,
                          engineStep);
    if (!battle.RunUntilState(BattleState::Prepare, 5)) return errors;
    battle.effects().onPress = [&](const BattleStandInEffects::Press& press) {
        if (press.type != TouchType::Down || press.id <= 1) return;
        const BattleNodeBase* node = battle.run().GetNode(press.id);
        const float behind = battle.run().headLineBeatDiv + battle.battle().judgeLineOffset - node->Start;
        errors.push_back(behind * 0.5f);
    };
    if (!battle.StartRun() || !battle.RunUntilState(BattleState::Run, 200)) return errors;
    const double perFrame = 44100.0 * engineStep;
    for (int i = 0; i < TILES && battle.state() == BattleState::Run; ++i) {
        const double sound = static_cast<double>(i) * DIV;
        battle.RunUntil([&] { return battle.scene.music->exactSamples() + perFrame * 1.5 >= sound; }, 4000);
        const double next = battle.scene.music->exactSamples() + perFrame;
        // Press in the next frame or the one after, whichever hears the music nearer the tile's sound.
        if (std::fabs(next + perFrame - sound) < std::fabs(next - sound)) battle.Frame();
        const float y = battle.battle().judgeLineOffset / battle.battle().displayLength;
        battle.Tap(1 + i % 3, HeadlessBattle::Pixel(i % 4, y));
    }
    return errors;
}

// The measured spread is printed for whoever sets the ScoreJudge windows.
TEST(BattlePlay, PressesExactlyOnTheMusicAtDifferentDisplayRates) {
    struct Case {
        double step;
        float bound;  // the largest error allowed, seconds
    } cases[] = {
        {1.0 / 58.0, 0.040f},                   // the battle's own rate: inside the Perfect window
        {1.0 / 60.0, 3.0f / 58.0f + 1.0f / 120.0f},  // drift up to three steps before the correction holds it
        {1.0 / 50.0, 1.0f},                      // slower than the battle's step: the field lags the music
    };
    for (const Case& c : cases) {
        std::vector<float> errors = OnTheMusicErrors(c.step);
        ASSERT_EQ(errors.size(), 119u) << c.step;
        float worst = 0.0f, sum = 0.0f;
        int outsidePerfect = 0;
        for (float e : errors) {
            worst = std::max(worst, std::fabs(e));
            sum += e;
            outsidePerfect += std::fabs(e) > 0.040f;
        }
        std::sort(errors.begin(), errors.end());
        auto at = [&](double q) { return 1000.0f * errors[static_cast<size_t>(q * static_cast<double>(errors.size() - 1))]; };
        std::printf("on-the-music presses at %.0f Hz: mean %+.1f ms; min %+.1f, p10 %+.1f, median %+.1f, p90 %+.1f, max %+.1f ms; "
                    "%d of %zu outside 40 ms\n",
                    1.0 / c.step, 1000.0f * sum / static_cast<float>(errors.size()), at(0.0), at(0.1), at(0.5), at(0.9), at(1.0),
                    outsidePerfect, errors.size());
        EXPECT_LE(worst, c.bound) << 1.0 / c.step << " Hz";
    }
}

}  // namespace
}  // namespace game
