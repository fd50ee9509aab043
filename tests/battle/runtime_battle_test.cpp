// The battle state machine on the headless engine: auto play through three loops, drift, revives,
// pause, the miss and error sequences, quality and the conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "app/DataMonitorCenter.h"
#include "battle/BattleCmds.h"
#include "battle/BattlePreloaderAdapter.h"
#include "battle/DisplayTranslateCalc.h"
#include "engine/core/Log.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "runtime_fixture.h"

namespace game {
namespace {

using testing::HeadlessBattle;
using testing::MakeChart;
using testing::TileSpec;

constexpr int64_t DIV = 22050;  // samples per beat division at 120 bpm, one beat per division

// Event samples that make singles, a double, a hold and singles again, four times over.
std::vector<int64_t> MixedEvents() {
    std::vector<int64_t> events{0};
    for (int rep = 0; rep < 4; ++rep) {
        // Groups start at division 2 and repeat every 12 divisions, so the second one begins at
        // 14. The last single of a group lies at 10.25, which leaves 12 - 10.25 = 1.75 divisions
        // before the next group.
        const int64_t base = 2 * DIV + rep * 12 * DIV;
        for (int64_t k : {0, 1, 2}) events.push_back(base + k * DIV);                  // singles
        events.push_back(base + 3 * DIV);                                               // double ...
        events.push_back(base + 3 * DIV + DIV / 4);                                     // ... absorbed
        events.push_back(base + 4 * DIV + DIV / 4);                                     // hold of 2
        for (int64_t k : {6, 7, 8, 9, 10}) events.push_back(base + k * DIV + DIV / 4);  // singles
    }
    return events;
}

// The length is in samples and has to go both into the timing text and to the battle as the clip
// length, so the two travel together.
struct GeneratedSong {
    std::string timing;
    int64_t length;
};

GeneratedSong MixedSong() {
    std::vector<int64_t> events = MixedEvents();
    const int64_t length = events.back() + 3 * DIV;  // the last event well before the clip's end
    return {testing::TimingText(events, length), length};
}

BattleStandInPreloader::ChartSource GeneratedSource(const std::string& timing) {
    // The text is captured by value because the battle calls this source later, when the caller's
    // string may be gone. The level number passed in is ignored.
    return [timing](int32_t) { return testing::GenerateChart(timing, 1.0f, 7); };
}

TEST(BattleRun, AutoPlayLoopsThreeTimesFasterEachPass) {
    const GeneratedSong song = MixedSong();
    // The same text and arguments as in GeneratedSource, so the tiles counted here stand for the
    // ones the battle plays.
    auto chart = testing::GenerateChart(song.timing, 1.0f, 7);
    ASSERT_TRUE(chart);
    int doubles = 0, holds = 0, tiles = 0;
    for (const auto& node : chart->phases[0]->nodes) {
        ++tiles;
        doubles += node->type == PlayNodeType::Double;
        holds += node->type == PlayNodeType::Long;
    }
    ASSERT_EQ(doubles, 4);
    ASSERT_EQ(holds, 8);  // the middle holds and the last single before each gap of 1.75

    HeadlessBattle battle(GeneratedSource(song.timing), static_cast<int32_t>(song.length), true);
    std::vector<int32_t> loopsChecked;
    std::vector<int> forceUpsAtLoopEnd;
    ASSERT_TRUE(battle.RunUntilState(BattleState::Prepare, 5));
    // The hook runs inside the battle's own frame, at the moment a pass ends; by the time the loop
    // below sees the new state, the tiles may already be reset for the next pass.
    battle.services().playMode->onLoopEnd = [&](int32_t loop) {
        // The pass that just finished: every tile was completed by play, none by force.
        BattleRunController& run = battle.run();
        // The head index has moved one past the last tile, so nothing is left to play.
        EXPECT_EQ(run.GetHeadNodeIndex(), run.NodeCount());
        for (const auto& node : run.Nodes()) EXPECT_TRUE(node->CheckComplete()) << "tile " << node->Id << " loop " << loop;
        loopsChecked.push_back(loop);
        forceUpsAtLoopEnd.push_back(static_cast<int>(battle.effects().forceUps.size()));
    };
    ASSERT_TRUE(battle.StartRun());

    // One value per pass is collected in each of these: the first three at the frame where Run
    // begins, the last one in the middle of the pass.
    std::vector<float> runStartJudgeLine, runStartSample, runStartSpeed, stepAtSpeed;
    int endToStartEntries = 0;
    float lastHead = 0.0f;
    BattleState previous = battle.state();
    // Play until a little of the third pass has run.
    for (int frame = 0; frame < 20000 && stepAtSpeed.size() < 3; ++frame) {
        battle.Frame();
        const BattleState now = battle.state();
        const float head = battle.run().headLineBeatDiv;
        // Only the change from Start to Run counts, so each pass adds a single set of values.
        if (now == BattleState::Run && previous == BattleState::Start) {
            runStartJudgeLine.push_back(head + battle.battle().judgeLineOffset);
            runStartSample.push_back(static_cast<float>(battle.battle().AudioManager()->CurrentSample()));
            runStartSpeed.push_back(battle.battle().playSpeed);
        } else if (now == BattleState::Run && previous == BattleState::Run && stepAtSpeed.size() < runStartSpeed.size() &&
                   battle.battle().AudioManager()->CurrentSample() > 10 * DIV) {
            // Taken once per pass, after ten divisions of music, when the field has been running
            // for a while. The difference is one frame's movement because lastHead is updated at
            // the end of each turn.
            stepAtSpeed.push_back(head - lastHead);
        }
        // Counts entries into the state, not the frames spent in it.
        if (now == BattleState::EndToStart && previous != BattleState::EndToStart) ++endToStartEntries;
        EXPECT_NE(now, BattleState::Miss);
        EXPECT_NE(now, BattleState::Error);
        previous = now;
        lastHead = head;
    }

    // The third pass is still running when the loop stops, so only two ends were reported.
    EXPECT_EQ(loopsChecked, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(forceUpsAtLoopEnd, (std::vector<int>{0, 0}));
    EXPECT_EQ(endToStartEntries, 2);
    EXPECT_EQ(battle.services().windows.endlessTips, 2) << "one finish per loop";
    ASSERT_EQ(runStartJudgeLine.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The lead-in lands the chart's origin (division 0, sample 0) on the judge line as Run starts.
        EXPECT_NEAR(runStartJudgeLine[i], 0.0f, 1e-5f) << "loop " << i;
        EXPECT_EQ(runStartSample[i], 0.0f);
    }
    EXPECT_FLOAT_EQ(runStartSpeed[1], 1.2f);
    EXPECT_FLOAT_EQ(runStartSpeed[2], 1.44f);
    // The vectors are compared exactly, so the second speed is written as the same float product
    // the battle would reach by multiplying twice; 1.44f could differ in the last bit.
    EXPECT_EQ(battle.services().playMode->speeds, (std::vector<float>{1.2f, 1.2f * 1.2f}));
    EXPECT_FLOAT_EQ(battle.scene.music->pitch(), 1.2f * 1.2f);
    // One frame of music is 1/58 s, so the field moves (1/58) / 0.5 s divisions times the speed.
    ASSERT_GE(stepAtSpeed.size(), 3u);
    // (1/58) / 0.5 is about 0.0345 divisions a frame, then 0.0414 and 0.0497 in the faster passes.
    // The tolerance of 2 % of the base is far smaller than the gaps between these, so one pass
    // cannot be mistaken for another.
    const float base = (1.0f / 58.0f) / 0.5f;
    EXPECT_NEAR(stepAtSpeed[0], base, base * 0.02f);
    EXPECT_NEAR(stepAtSpeed[1], base * 1.2f, base * 0.02f);
    EXPECT_NEAR(stepAtSpeed.back(), base * 1.44f, base * 0.02f);

    // Auto play presses every tile at the judge line: all Perfect, so the combo never broke.
    BattleScoreCollector* score = battle.battle().ScoreCollector();
    const int32_t pressesPerLoop = tiles + doubles;  // a double is pressed once per block
    // A lower bound, because the third pass has already added presses of its own.
    EXPECT_GE(score->Combo(), 2 * pressesPerLoop);
    EXPECT_EQ(battle.effects().misses.size(), 0u);
    // The fallback values here and below lie outside what is accepted, so a figure that was never
    // published fails the test.
    EXPECT_NEAR(DataMonitorCenter::Instance().GetAs<float>("BattleRunFPS").value_or(0.0f), 58.0f, 0.01f);
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("BattleMedal").value_or(-1), 5) << "two passes done: medal 5";
}

TEST(BattleRun, TheLeadInCoversTheFieldAboveTheJudgeLineExactly) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart({{PlayNodeType::Single, {2}, 0.0f, 1.0f},
                                                                       {PlayNodeType::Single, {0}, 2.0f, 1.0f}}); }),
                          10 * DIV, false);
    ASSERT_TRUE(battle.StartRun());
    EXPECT_FLOAT_EQ(battle.battle().displayLength, 4.0f * DisplayTranslateCalc::Instance().canvasScale.y);
    EXPECT_FLOAT_EQ(battle.battle().judgeLineOffset, 0.8f);
    // The field is 4 divisions high and the judge line lies at 0.8, so 4 - 0.8 = 3.2 divisions
    // have to scroll by before the run.
    EXPECT_FLOAT_EQ(battle.battle().startToPlayBeatDiv, 3.2f);
    EXPECT_EQ(battle.services().background->battleStarts, 1) << "leaving Prepare starts the background";
    EXPECT_EQ(battle.services().windows.closed, std::vector<std::string>{"BattleStartUI"});
    EXPECT_EQ(battle.battle().ScoreCollector()->Score(), 0) << "the start press is not scored";
    int frames = 0;
    // The counter sits in the condition and therefore rises once per check.
    ASSERT_TRUE(battle.RunUntil([&] { ++frames; return battle.state() == BattleState::Run; }, 200));
    // 3.2 divisions at (1/58) / 0.5 divisions a frame: the last of 93 frames is shortened.
    EXPECT_EQ(frames, 93);
    EXPECT_FLOAT_EQ(battle.battle().startToPlayBeatDiv, 0.0f);
    EXPECT_NEAR(battle.run().headLineBeatDiv, -0.8f, 1e-5f);
}

TEST(BattleRun, ALargeDriftRaisesTheCorrectionByTwentieths) {
    // A hold of eight divisions keeps the auto player on one tile while the drift is measured, so
    // no press or tile change interferes.
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart({{PlayNodeType::Long, {1}, 0.0f, 8.0f},
                                                                       {PlayNodeType::Single, {0}, 8.0f, 1.0f}}); }),
                          40 * DIV, true);
    ASSERT_TRUE(battle.StartRun());
    ASSERT_TRUE(battle.RunUntilState(BattleState::Run, 200));
    // A condition that is never true simply runs the given number of frames.
    battle.RunUntil([] { return false; }, 30);
    BattleMainController& c = battle.battle();
    EXPECT_FLOAT_EQ(c.sampleOffsetFactor, 1.0f) << "in step with the music";
    EXPECT_FLOAT_EQ(c.sampleOffset, 0.0f);

    // The music jumps half a second (and a little) ahead of the field.
    battle.scene.music->SetTimeSamples(battle.scene.music->timeSamples() + 22050 + 100);
    // Read before the frame, because the frame itself advances the field.
    const float before = c.totalSample;
    battle.Frame();
    // A step is 44100 / 58, about 760.3 samples. A lead of 22150 samples is therefore some 29
    // whole steps, and the offset checked below comes to about 760.3 × 0.01 × 29 = 220 samples.
    const float step = 44100.0f * (1.0f / 58.0f);
    const float diff = static_cast<float>(battle.scene.music->timeSamples()) - (before + step);
    EXPECT_FLOAT_EQ(c.sampleOffsetFactor, 2.5f);
    EXPECT_FLOAT_EQ(c.sampleOffset, step * 0.01f * std::floor(diff / step));

    // The field catches up.
    battle.RunUntil([] { return false; }, 400);
    // The gap only has to fall below three steps, about 2281 samples; the correction is not
    // required to close it completely.
    EXPECT_LT(std::fabs(static_cast<float>(battle.scene.music->timeSamples()) - c.totalSample), 3.0f * step);
}

TEST(BattleRun, OnASixtyHertzDisplayTheFieldStaysWithinThreeStepsOfTheMusic) {
    const GeneratedSong song = MixedSong();
    // At 60 frames a second the music advances 735 samples a frame, while a step of 1/58 s is
    // 760.3. Uncorrected, one such step per frame would gain about 25 samples each time and pass
    // three steps after some 90 frames.
    HeadlessBattle battle(GeneratedSource(song.timing), static_cast<int32_t>(song.length), true, 1.0 / 60.0);
    ASSERT_TRUE(battle.StartRun());
    ASSERT_TRUE(battle.RunUntilState(BattleState::Run, 200));
    float worst = 0.0f;
    const float step = 44100.0f / 58.0f;
    // The condition doubles as a probe that sees every frame. Only frames in Run count, since
    // outside it the field may move without the music.
    battle.RunUntil([&] {
        if (battle.state() == BattleState::Run) {
            worst = std::max(worst, static_cast<float>(std::fabs(battle.scene.music->timeSamples() - battle.battle().totalSample)));
        }
        return battle.state() == BattleState::EndToStart;
    });
    EXPECT_EQ(battle.state(), BattleState::EndToStart);
    EXPECT_LT(worst, 3.5f * step);
    EXPECT_TRUE(battle.effects().misses.empty());
    EXPECT_NEAR(battle.battle().totalFrame / battle.battle().frameClock, 60.0f, 0.01f) << "the watch reads the real frame time";
}

TEST(BattleRun, SmallDriftLeavesANegativeOffsetAlone) {
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return MakeChart({{PlayNodeType::Long, {1}, 0.0f, 8.0f}}); }), 40 * DIV, true);
    ASSERT_TRUE(battle.StartRun());
    ASSERT_TRUE(battle.RunUntilState(BattleState::Run, 200));
    battle.Frame();
    // Set by hand while field and music are close together, so that the frame meets a known offset
    // and no real drift.
    battle.battle().sampleOffset = -3.0f;
    battle.Frame();
    EXPECT_FLOAT_EQ(battle.battle().sampleOffset, -3.0f);
    // The two signs are treated differently: -3 stayed as it was, whereas 200 falls to 180 within
    // one frame.
    battle.battle().sampleOffset = 200.0f;  // a positive offset fades toward 0 while close
    battle.Frame();
    EXPECT_FLOAT_EQ(battle.battle().sampleOffset, 180.0f);
}

// Singles one division apart on lanes 0..3; nobody plays them.
HeadlessBattle UnplayedSingles(int count = 12) {
    // The count is captured by value because the chart is built after this function has returned.
    return HeadlessBattle(HeadlessBattle::Fixed([count] {
                              std::vector<TileSpec> tiles;
                              // Each tile is one division long and starts where the previous one
                              // ends, and the lanes repeat after four, so the tile at 5 lies on
                              // lane 1. The clip below runs four divisions beyond the last tile.
                              for (int i = 0; i < count; ++i) tiles.push_back({PlayNodeType::Single, {i % 4}, static_cast<float>(i), 1.0f});
                              return MakeChart(tiles);
                          }),
                          (count + 4) * static_cast<int32_t>(DIV), false);
}

TEST(BattleRun, AMissPlaysItsSequenceOnceAndRollsTheTileBackToTheJudgeLine) {
    HeadlessBattle battle = UnplayedSingles();
    ASSERT_TRUE(battle.StartRun());
    ASSERT_TRUE(battle.RunUntilState(BattleState::Miss, 400));
    // The timeline keeps seeing the missed tile while the field rolls back; later misses are ignored.
    ASSERT_TRUE(battle.RunUntilState(BattleState::Die, 60));
    // Tile 1 stays missed during the roll-back, yet it is reported a single time.
    EXPECT_EQ(battle.effects().misses, std::vector<int32_t>{1});
    EXPECT_EQ(battle.effects().missEffectsOpened, 1);
    EXPECT_EQ(battle.effects().missEffectsClosed, 1);
    EXPECT_EQ(battle.services().sounds, (std::vector<std::string>{"c", "e", "g"}));
    // The roll-back moves in steps, hence a wider tolerance than in the checks made after a
    // revive.
    EXPECT_NEAR(battle.run().GetHeadNodeOffset(), battle.battle().judgeLineOffset, 0.02f);
    // The offer is not made on entering Die but in the frame after it.
    battle.Frame();
    EXPECT_EQ(battle.services().windows.opened, std::vector<std::string>{"BattleReliveUI"});
    EXPECT_EQ(battle.services().windows.reliveOffers, 1);
}

TEST(BattleRun, RevivesAreCountedAndTheThirdFailureEndsTheBattle) {
    HeadlessBattle battle = UnplayedSingles(40);
    // Has to be set before the start, because the battle takes the number over from the preloader
    // while it starts up.
    battle.services().preloader.reliveCount = 2;
    ASSERT_TRUE(battle.StartRun());
    EXPECT_EQ(battle.battle().reliveCount, 2);
    for (int failure = 1; failure <= 2; ++failure) {
        ASSERT_TRUE(battle.RunUntilState(BattleState::Die, 800)) << failure;
        // Lets the offer appear before it is accepted.
        battle.Frame();
        BattleCmdManager& queue = *battle.battle().CMDManager();
        // The command is only queued here and takes effect in a later frame, which is why the next
        // line allows a few frames for the change of state.
        queue.AddCmd(queue.Factory().CreateReliveCmd({}, 0.0f, BattleCmdLevel::Normal));
        ASSERT_TRUE(battle.RunUntilState(BattleState::ReStart, 3));
        // The counter holds the revives used so far, and the same number is published for other
        // parts to read.
        EXPECT_EQ(battle.battle().ReliveCounter(), failure);
        EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("BattleRelive").value_or(-1), failure);
        // The head tile waits on the judge line, marked as the start tile, and the music moved with it.
        BattleRunController& run = battle.run();
        const int32_t head = run.GetHeadNodeIndex();
        EXPECT_NEAR(run.GetHeadNodeOffset(), battle.battle().judgeLineOffset, 1e-4f);
        EXPECT_TRUE(run.GetNode(head)->StartFlag);
        EXPECT_EQ(battle.effects().startEffects.back(), head);
        // The start is in divisions, so multiplying by DIV gives the sample the music should stand
        // at: a head tile at 5 belongs to sample 110250.
        const float headStart = run.GetNode(head)->Start;
        // (Each frame of the roll-back truncates its move to whole samples.)
        EXPECT_NEAR(static_cast<float>(battle.scene.music->timeSamples()), headStart * DIV, 60.0f);
        // Pressing it starts the run again at once.
        const int32_t lane = run.GetNode(head)->NodeData->blocks[0].trackId;
        // Pixel takes the height as a fraction of the screen, so the point 0.1 divisions above the
        // judge line is divided by the display length: 0.9 / 4 = 0.225, just inside the head tile.
        battle.Tap(2, HeadlessBattle::Pixel(lane, (battle.battle().judgeLineOffset + 0.1f) / battle.battle().displayLength));
        ASSERT_TRUE(battle.RunUntilState(BattleState::Run, 4));
    }
    EXPECT_EQ(battle.services().playMode->relives, (std::vector<int32_t>{1, 2}));
    // With both revives used, no command is sent this time; the battle goes from Die to End by
    // itself and no third offer is made.
    ASSERT_TRUE(battle.RunUntilState(BattleState::Die, 800));
    ASSERT_TRUE(battle.RunUntilState(BattleState::End, 3)) << "no revive left";
    EXPECT_EQ(battle.services().windows.reliveOffers, 2);
    EXPECT_EQ(battle.services().playMode->ends, 1);
}

TEST(BattleRun, WithThePreloadersDefaultEveryFailureOffersARevive) {
    HeadlessBattle battle = UnplayedSingles();
    ASSERT_TRUE(battle.StartRun());
    EXPECT_EQ(battle.battle().reliveCount, 999);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(battle.RunUntilState(BattleState::Die, 800));
        battle.Frame();
        EXPECT_EQ(battle.services().windows.reliveOffers, i + 1);
        BattleCmdManager& queue = *battle.battle().CMDManager();
        queue.AddCmd(queue.Factory().CreateReliveCmd({}, 0.0f, BattleCmdLevel::Normal));
        ASSERT_TRUE(battle.RunUntilState(BattleState::ReStart, 3));
        const int32_t lane = battle.run().GetNode(battle.run().GetHeadNodeIndex())->NodeData->blocks[0].trackId;
        // The tap starts the run again, without which the next turn could not fail. At 0.22 of the
        // height it lies at 0.88 divisions, just above the judge line and so within the head tile.
        battle.Tap(2, HeadlessBattle::Pixel(lane, 0.22f));
    }
}

TEST(BattleRun, OnlyARunPausesAndOnlyAPauseResumes) {
    HeadlessBattle battle = UnplayedSingles();
    // The pause only reaches the battle in the next frame, so changing it and stepping belong
    // together.
    auto pause = [&](bool on) {
        battle.backend->SetPause(on);
        battle.Frame();
    };
    ASSERT_TRUE(battle.RunUntilState(BattleState::Prepare, 5));
    // Pausing before the run must not leave anything behind: after the resume the battle is still
    // in Prepare.
    pause(true);
    pause(false);
    EXPECT_EQ(battle.state(), BattleState::Prepare);
    battle.Tap(1, HeadlessBattle::Pixel(1, 0.3f));
    ASSERT_TRUE(battle.RunUntilState(BattleState::Start, 5));
    pause(true);
    EXPECT_EQ(battle.state(), BattleState::Start);
    pause(false);
    ASSERT_TRUE(battle.RunUntilState(BattleState::Run, 200));
    pause(true);
    EXPECT_EQ(battle.state(), BattleState::Pause);
    EXPECT_FALSE(battle.scene.music->isPlaying()) << "leaving the run pauses the music";
    battle.Frame();
    EXPECT_EQ(battle.state(), BattleState::Pause);
    // Resuming leads to ReStart and not straight to Run, so the player gets the field back at
    // rest.
    pause(false);
    EXPECT_EQ(battle.state(), BattleState::ReStart);
    // The head tile waits on the judge line until it is pressed; then the run goes on.
    battle.RunUntil([] { return false; }, 30);
    EXPECT_EQ(battle.state(), BattleState::ReStart);
    BattleRunController& run = battle.run();
    EXPECT_NEAR(run.GetHeadNodeOffset(), battle.battle().judgeLineOffset, 1e-4f);
    const int32_t lane = run.GetNode(run.GetHeadNodeIndex())->NodeData->blocks[0].trackId;
    battle.Tap(2, HeadlessBattle::Pixel(lane, 0.22f));
    EXPECT_TRUE(battle.RunUntilState(BattleState::Run, 3));
}

TEST(BattleRun, AnErrorPlaysOnceAndLeadsToDeath) {
    HeadlessBattle battle = UnplayedSingles();
    ASSERT_TRUE(battle.StartRun());
    ASSERT_TRUE(battle.RunUntilState(BattleState::Run, 200));
    // Waits until the judge line is 0.3 divisions into the chart, well inside tile 1, so that the
    // presses below are judged against that tile.
    battle.RunUntil([&] { return battle.run().headLineBeatDiv + battle.battle().judgeLineOffset > 0.3f; }, 100);
    // Two wrong presses in one frame, both inside tile 1 (lane 0, from 0 to 1).
    battle.backend->TouchDown(1, HeadlessBattle::Pixel(3, 0.25f));
    battle.backend->TouchDown(2, HeadlessBattle::Pixel(2, 0.25f));
    battle.Frame();
    EXPECT_EQ(battle.state(), BattleState::Error);
    // The first wrong press already changes the state, so the second one in the same frame is not
    // recorded.
    EXPECT_EQ(battle.effects().errors, std::vector<int32_t>{1});
    EXPECT_EQ(battle.effects().errorEffectsOpened, 1);
    EXPECT_EQ(battle.services().sounds.size(), 3u);
    int frames = 0;
    ASSERT_TRUE(battle.RunUntil([&] { ++frames; return battle.state() == BattleState::Die; }, 60));
    // 0.5 × 58 = 29 frames; one more or less is allowed because the count depends on which frame
    // sees the change first.
    EXPECT_NEAR(frames, 29, 1) << "half a second at 58 steps a second";
    EXPECT_EQ(battle.effects().errorEffectsClosed, 1);
}

TEST(BattleRun, TheFrameRateWatchLowersQualityForLaterBattles) {
    const auto folder = std::filesystem::temp_directory_path() / ("tiles-runtime-quality-" + std::to_string(::getpid()));
    // Preferences are read from this folder, so the path is set first and then reloaded. At the
    // end the same order returns to the usual folder before the temporary one is deleted.
    engine::Paths::SetPersistentDataPath(folder.string());
    engine::Preferences::Reload();
    // The average rate decides the level: 100 frames in 1.9 s are 52.6 a second and give 0, in 2.0
    // s exactly 50 and give 1, in 2.5 s 40 and give 2. The battery only decides whether the level
    // is stored: 0.39 and 0 prevent it, 0.4 does not, and neither does a negative value.
    struct Case {
        int32_t frames;
        float seconds;
        float battery;
        int32_t level;
        bool stored;
    } cases[] = {{100, 2.0f, -1.0f, 1, true}, {100, 2.5f, -1.0f, 2, true}, {100, 1.9f, 0.5f, 0, true},
                 {100, 2.5f, 0.39f, 2, false}, {100, 2.5f, 0.0f, 2, false}, {100, 2.5f, 0.4f, 2, true}};
    for (const Case& c : cases) {
        // Removed for each case, because a level stored by the previous one would make the key
        // seem present.
        engine::Preferences::DeleteKey("GameQuality");
        HeadlessBattle battle = UnplayedSingles();
        battle.services().batteryLevel = c.battery;
        ASSERT_TRUE(battle.RunUntilState(BattleState::Prepare, 5));
        // Written over after the battle has started up, so the average rests on these two figures
        // and not on the frames run so far.
        battle.battle().totalFrame = c.frames;
        battle.battle().frameClock = c.seconds;
        engine::LogCapture log;
        // Goes to the failure directly; playing up to it would add frames to the average.
        battle.battle().SwitchState(BattleState::Die);
        battle.Frame();
        battle.Frame();
        ASSERT_EQ(battle.state(), BattleState::Die) << "a revive is offered";
        BattleCmdManager& queue = *battle.battle().CMDManager();
        // Turning the revive down ends the battle, and the level checked below is the one in force
        // after that.
        queue.AddCmd(queue.Factory().CreateEndCmd({}, 0.0f, BattleCmdLevel::Normal));
        battle.Frame();
        ASSERT_EQ(battle.state(), BattleState::End);
        EXPECT_EQ(battle.services().quality.level, c.level) << c.seconds;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "动态调节画质至:" + std::to_string(c.level)));
        EXPECT_EQ(engine::Preferences::HasKey("GameQuality"), c.stored) << c.battery;
        // The stored level is what later battles start from, so it has to match the one applied
        // now.
        if (c.stored) {
            EXPECT_EQ(engine::Preferences::GetInt("GameQuality", -1), c.level);
        }
    }
    engine::Preferences::DeleteKey("GameQuality");
    engine::Paths::Reset();
    engine::Preferences::Reload();
    std::filesystem::remove_all(folder);
}

TEST(BattleRun, AnEmptyChartStopsTheBattleWithItsMessage) {
    engine::LogCapture log;
    // The chart object exists but holds nothing, which is a different case from a source that
    // returns null.
    HeadlessBattle battle(HeadlessBattle::Fixed([] { return std::make_shared<VexaBattleData>(); }), 10 * DIV, false);
    battle.RunUntil([] { return false; }, 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "空谱面！"));
    EXPECT_TRUE(battle.battle().Halted());
    // The battle stays in its first state and does not go on to Prepare with nothing to play.
    EXPECT_EQ(battle.state(), BattleState::Init);
}

TEST(BattleRun, ConversionsNeedTheRunController) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    engine::GameObject* go = engine::GameObject::Create("battle");
    // This controller stands alone, without a preloader or a chart, so it has no tempo to convert
    // with.
    BattleMainController* c = go->AddComponent<BattleMainController>();
    try {
        // Caught by hand because the message is checked as well; FAIL covers the case where
        // nothing is thrown.
        c->BeatDivToSample(1.0f);
        FAIL() << "converted without a chart";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "数据还未初始化！");
    }
    EXPECT_THROW(c->SecondToBeatDiv(1.0f), std::runtime_error);

    HeadlessBattle battle = UnplayedSingles();
    ASSERT_TRUE(battle.RunUntilState(BattleState::Prepare, 5));
    BattleMainController& b = battle.battle();
    // At 22050 samples a division, 2 divisions are 44100 samples and 11025 samples are half a
    // division.
    EXPECT_FLOAT_EQ(b.BeatDivToSample(2.0f), 44100.0f);
    EXPECT_FLOAT_EQ(b.SampleToBeatDiv(11025.0f), 0.5f);
    EXPECT_FLOAT_EQ(b.SampleToSecond(22050.0f), 0.5f);
    // The speed enters when seconds are converted: one second covers 1.2 × 44100 = 52920 samples,
    // and half a second covers 26460, which is 1.2 divisions.
    b.playSpeed = 1.2f;
    EXPECT_FLOAT_EQ(b.SecondToSample(1.0f), 1.2f * 44100.0f);
    EXPECT_FLOAT_EQ(b.SecondToBeatDiv(0.5f), 1.2f);
}

TEST(BattleRun, ProgressMovesTheBackgroundPhaseForwardOnly) {
    HeadlessBattle battle = UnplayedSingles();
    ASSERT_TRUE(battle.RunUntilState(BattleState::Prepare, 5));
    DataMonitorCenter& monitor = DataMonitorCenter::Instance();
    // 0.2 stays in phase 0 and 0.34 moves to phase 1. The fall to 0.1 does not move it back, 0.7
    // leads to phase 2, and 1.5 goes no further, so just two changes are reported.
    for (float p : {0.2f, 0.34f, 0.1f, 0.7f, 1.5f}) monitor.Set("BattleProcess", p);
    monitor.Set("BattleProcess", 2);  // not a float: ignored
    battle.Frame();
    EXPECT_EQ(battle.services().background->phases, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(battle.battle().phase, 2);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(BattleRun, TheRealPreloaderIsReadThroughTheAdapter) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    BattlePreloader* preloader = engine::GameObject::Create("preloader")->AddComponent<BattlePreloader>();
    // The numbers set here all differ, so a getter that read the wrong field would return a wrong
    // value.
    preloader->displayLength = 5.0f;
    preloader->judgeLineOffset = 0.25f;
    preloader->reliveCount = 3;
    preloader->reliveSlowDownDuration = 2.0f;
    preloader->levelId = 4;
    preloader->loadState = PreloadState::Loaded;
    preloader->battleData = MakeChart({{PlayNodeType::Single, {0}, 0.0f, 1.0f}});
    BattlePreloaderAdapter adapter(*preloader);
    EXPECT_FLOAT_EQ(adapter.GetDisplayLength(), 5.0f);
    EXPECT_FLOAT_EQ(adapter.GetJudgeLineOffset(), 0.25f);
    EXPECT_EQ(adapter.GetReliveCount(), 3);
    EXPECT_FLOAT_EQ(adapter.GetReliveSlowDownDuration(), 2.0f);
    EXPECT_EQ(adapter.GetLevelId(), 4);
    EXPECT_EQ(adapter.GetLoadState(), PreloadState::Loaded);
    // The adapter hands on the same chart object rather than a copy.
    EXPECT_EQ(adapter.GetBattleData(), preloader->battleData);
    // Nothing has supplied a score collector or a song, and the adapter passes that on as null, so
    // its users must be ready for it.
    EXPECT_EQ(adapter.GetScoreCollector(), nullptr);
    EXPECT_EQ(adapter.GetMusicSource(), nullptr) << "no song loaded yet";
}

}  // namespace
}  // namespace game
