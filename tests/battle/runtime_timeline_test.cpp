// The run controller's timeline: building tiles, the window of loaded tiles, misses, completion
// bookkeeping, the one finish per loop, tempo lookups, and the two coordinate services.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleDoubleNode.h"
#include "battle/BattleLongNode.h"
#include "battle/DisplayTranslateCalc.h"
#include "battle/ScreenTranslateCalc.h"
#include "runtime_unit_fixture.h"

namespace game {
namespace {

using testing::MakeChart;
using testing::RunRig;
using testing::TileSpec;

// Tile i covers [first + i, first + i + 1], so the tiles touch end to end and the lanes cycle 0 to
// 3. The tests below rely on this: with first at 0, tile 0 ends at exactly 1.0.
std::vector<TileSpec> Singles(int count, float first = 0.0f) {
    std::vector<TileSpec> tiles;
    for (int i = 0; i < count; ++i) tiles.push_back({PlayNodeType::Single, {i % 4}, first + static_cast<float>(i), 1.0f});
    return tiles;
}

// Reads the load commands waiting in the rig's queue, in queue order. Callers drop the queue
// between checks so that loads from an earlier step are not counted again.
std::vector<int32_t> LoadedIds(const RunRig& rig) {
    std::vector<int32_t> ids;
    for (auto* cmd : rig.Queued<BattleLoadNodeCmd>()) ids.push_back(cmd->GetArgs().nodeId);
    return ids;
}

TEST(BattleTimeline, TilesAreBuiltByKindWithTheHeadLineAFieldBelowTheOrigin) {
    auto chart = MakeChart({{PlayNodeType::Start, {1}, -3.2f, 1.0f},
                            {PlayNodeType::Single, {0}, 0.0f, 1.0f},
                            {PlayNodeType::Double, {0, 2}, 1.0f, 1.0f},
                            {PlayNodeType::Long, {3}, 2.0f, 2.5f}});
    RunRig rig(chart);
    const BattleRunController& run = rig.run;
    ASSERT_EQ(run.NodeCount(), 4);
    EXPECT_TRUE(run.GetNode(0)->StartFlag);
    EXPECT_FALSE(run.GetNode(1)->StartFlag);
    EXPECT_NE(dynamic_cast<BattleDoubleNode*>(run.GetNode(2)), nullptr);
    EXPECT_NE(dynamic_cast<BattleLongNode*>(run.GetNode(3)), nullptr);
    // The chart's length is the end of its last tile, 2.0 + 2.5 = 4.5; the start tile's place
    // below the origin adds nothing to it.
    EXPECT_FLOAT_EQ(run.totalBeatDiv, 4.5f);
    EXPECT_FLOAT_EQ(run.headLineBeatDiv, -4.0f);
    EXPECT_EQ(run.SampleRate, 44100);
    // 44100 samples a second at 2 beats a second gives 22050 samples a beat.
    EXPECT_FLOAT_EQ(run.SamplePerBeat, 22050.0f);
    EXPECT_FLOAT_EQ(run.CurrentBaseSample(), 22050.0f);
    EXPECT_FLOAT_EQ(run.CurrentBPS(), 2.0f);
}

// The initial window leaves out a tile that starts exactly on the top edge, while Check takes it
// in. With the edge at 0, tile 0 at -1 loads at once and tile 1 at 0 waits for the first Check.
TEST(BattleTimeline, ATileStartingAtTheTopEdgeLoadsOnlyAtTheFirstCheck) {
    // Head line -4, display 4: the top edge is the origin.
    RunRig rig(MakeChart({{PlayNodeType::Single, {0}, -1.0f, 1.0f}, {PlayNodeType::Single, {1}, 0.0f, 1.0f},
                          {PlayNodeType::Single, {2}, 1.0f, 1.0f}}));
    EXPECT_EQ(LoadedIds(rig), std::vector<int32_t>{0});
    ASSERT_EQ(rig.Queued<BattleMoveCmd>().size(), 1u);
    // Height is measured from the head line in display lengths: (-1 - -4) / 4 = 0.75.
    EXPECT_FLOAT_EQ(rig.Queued<BattleMoveCmd>()[0]->GetArgs().moveNodeDatas[0].y, 0.75f);
    EXPECT_EQ(rig.run.TailIndex(), 0);
    rig.Drop();
    rig.run.Check();
    EXPECT_EQ(LoadedIds(rig), std::vector<int32_t>{1});
    rig.Drop();
    // The head line goes from -4 to -3 and the top edge from 0 to 1, which is exactly where tile 2
    // starts.
    rig.run.Update(1.0f);
    rig.run.Check();
    EXPECT_EQ(LoadedIds(rig), std::vector<int32_t>{2});
    auto moves = rig.Queued<BattleMoveCmd>();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->Level(), BattleCmdLevel::Important);
    // A move command carries every loaded tile, not just the one that has just come in.
    EXPECT_EQ(moves[0]->GetArgs().moveNodeDatas.size(), 3u);
}

TEST(BattleTimeline, TheInitialWindowStopsAtATileReachingPastTheTop) {
    // Tile 0 runs from -1 to 2, past the top edge at 0, and that ends the initial loading. Tile 1
    // is left out although its start at -0.5 is already inside the field.
    RunRig rig(MakeChart({{PlayNodeType::Long, {0}, -1.0f, 3.0f}, {PlayNodeType::Single, {1}, -0.5f, 1.0f}}));
    EXPECT_EQ(LoadedIds(rig), std::vector<int32_t>{0});
    rig.Drop();
    rig.run.Check();
    EXPECT_EQ(LoadedIds(rig), std::vector<int32_t>{1}) << "the check loads what the window left out";
}

TEST(BattleTimeline, TheHeadTileIsMissedAtTheJudgeLine) {
    RunRig rig(MakeChart(Singles(3)));
    rig.Drop();
    // Tile 0 covers 0 to 1, and the miss falls due when the judge line reaches its end: 0.99 is
    // too early, 1.0 is enough.
    rig.JudgeAt(0.99f);
    rig.run.Check();
    EXPECT_TRUE(rig.Queued<BattleMissCmd>().empty());
    rig.JudgeAt(1.0f);
    // Set away from 1 so that the expectation below can show that a miss puts the factor back.
    rig.run.baseBeatFactor = 2.0f;
    rig.run.Check();
    auto misses = rig.Queued<BattleMissCmd>();
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(misses[0]->GetArgs().nodeId, 0);
    EXPECT_EQ(misses[0]->GetArgs().missBlockIndexList, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(rig.run.baseBeatFactor, 1.0f);
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 0) << "a miss does not complete the tile";
}

TEST(BattleTimeline, AHeldTileThatLeftTheFieldIsCompletedByForce) {
    // The second tile starts at 3, beyond the end of the long one at 2, so the head has a tile to
    // move on to once the hold is forced complete.
    RunRig rig(MakeChart({{PlayNodeType::Long, {0}, 0.0f, 2.0f}, {PlayNodeType::Single, {1}, 3.0f, 1.0f}}));
    rig.JudgeAt(0.0f);
    rig.run.Check();
    rig.Touch(TouchType::Down, 0, 0.0f, 4);  // pressed, then never reported again
    ASSERT_EQ(rig.run.GetNodeOccupyTouchCount(0), 1);
    rig.Drop();
    rig.run.headLineBeatDiv = 2.0f;
    rig.run.Check();
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 0) << "at its end it still counts as on the field";
    // The tile counts as gone only when the head line is strictly past its end. Forcing completion
    // then has to free the finger, queue the touch-up and move the head, or the hold would block
    // the tiles after it.
    rig.run.headLineBeatDiv = 2.01f;
    rig.run.Check();
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 1);
    EXPECT_FALSE(rig.run.NodeIsTouch(0));
    auto* hold = dynamic_cast<BattleLongNode*>(rig.run.GetNode(0));
    EXPECT_TRUE(hold->PressUp()) << "the finger was taken off";
    ASSERT_EQ(rig.Queued<BattleForceTouchUpCmd>().size(), 1u);
    auto complete = rig.Queued<BattleTouchCompleteCmd>();
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0]->GetArgs().nodeType, PlayNodeType::Long);
    EXPECT_FLOAT_EQ(complete[0]->GetArgs().nodeLength, 2.0f);
}

// Completing a tile ahead of the head only marks it. The head moves when its own tile is
// completed, and then passes over every marked tile directly behind it.
TEST(BattleTimeline, TilesCompletedAheadOfTheHeadAreSkippedWithIt) {
    RunRig rig(MakeChart(Singles(10)));
    BattleRunController& run = rig.run;
    for (int i = 0; i < 5; ++i) run.SetNodeComplete(run.GetNode(i), false);
    ASSERT_EQ(run.GetHeadNodeIndex(), 5);

    run.SetNodeComplete(run.GetNode(6), false);
    EXPECT_FALSE(run.LastCompleteIsHead());
    EXPECT_EQ(run.GetHeadNodeIndex(), 5);
    run.SetNodeComplete(run.GetNode(5), false);
    // Tile 6 was already done, so completing 5 takes the head from 5 straight to 7.
    EXPECT_EQ(run.GetHeadNodeIndex(), 7);

    run.SetNodeComplete(run.GetNode(8), false);
    run.SetNodeComplete(run.GetNode(9), false);
    run.SetNodeComplete(run.GetNode(7), false);
    // The head index equals the tile count once everything is done. No head tile exists then, so
    // the offset must answer 0 instead of reading past the list.
    EXPECT_EQ(run.GetHeadNodeIndex(), 10);
    EXPECT_FALSE(run.IsHeadNodeValid());
    EXPECT_FLOAT_EQ(run.GetHeadNodeOffset(), 0.0f);
    EXPECT_FLOAT_EQ(run.Progress(), 1.0f);
}

TEST(BattleTimeline, UnloadingWaitsForTheHeadAndFinishesOncePerLoop) {
    RunRig rig(MakeChart(Singles(3)), 4.0f, -10.0f);  // the judge line far below: no misses
    BattleRunController& run = rig.run;
    rig.Drop();
    run.headLineBeatDiv = 5.0f;  // every tile has left the field, none is completed
    for (int i = 0; i < 3; ++i) run.Check();
    // The force-completions let each tile go, one per check.
    int finishes = 0;
    // The queue was not dropped after the three checks above, so a finish queued there is counted
    // in the first pass. Dropping it in each pass keeps one finish from being counted twice.
    for (int i = 0; i < 10; ++i) {
        run.Check();
        finishes += static_cast<int>(rig.Queued<BattleFinishCmd>().size());
        rig.Drop();
    }
    EXPECT_EQ(run.DisplayHeadIndex(), 3);
    EXPECT_EQ(finishes, 1);

    // Not completed: stays displayed although past the bottom.
    RunRig held(MakeChart({{PlayNodeType::Long, {0}, 0.0f, 2.0f}, {PlayNodeType::Single, {1}, 2.0f, 1.0f}}));
    held.JudgeAt(0.0f);
    held.run.Check();
    held.Touch(TouchType::Down, 0, 0.0f, 1);
    // Still short of the long tile's end at 2, so this check leaves the hold alone while tile 1 is
    // completed ahead of it.
    held.run.headLineBeatDiv = 1.9f;
    held.run.Check();
    held.run.SetNodeComplete(held.run.GetNode(1), false);  // the next tile, ahead of the head
    held.Drop();
    held.run.headLineBeatDiv = 3.5f;
    held.run.Check();  // head 0 is forced complete; head jumps past the tile done ahead
    EXPECT_EQ(held.run.GetHeadNodeIndex(), 2);
}

TEST(BattleTimeline, TempoLookupsAndPhaseChanges) {
    auto chart = MakeChart(Singles(2));
    auto second = std::make_unique<VexaScorePhaseData>();
    second->index = 1;
    second->bpm = 180.0f;
    second->baseBeat = 0.5f;
    second->start = 4.0f;
    auto tile = std::make_unique<VexaPlayNodeData>();
    tile->type = PlayNodeType::Single;
    tile->blocks.push_back({2, 4.0f, 1.0f});
    second->AddNode(std::move(tile));
    chart->phases.push_back(std::move(second));
    // One entry for two phases: phase 0 takes 5 beats a second from the list, and phase 1 falls
    // back to its own 180 / 60 = 3.
    const std::vector<float> customBps{5.0f};
    RunRig rig(chart, 4.0f, -10.0f);
    // Runs Init again on a controller the rig has already set up. The count of 3 below shows that
    // the tiles are replaced, not added to the old ones.
    rig.run.Init(chart, &rig.judge, &customBps);
    BattleRunController& run = rig.run;

    EXPECT_EQ(run.NodeCount(), 3);
    EXPECT_EQ(run.GetNode(2)->Id, 2) << "ids run on across phases";
    // A position before the first phase answers with the first phase's value, and a position
    // exactly on a phase's start already belongs to that phase.
    EXPECT_FLOAT_EQ(run.GetBaseBeat(-100.0f), 1.0f);
    EXPECT_FLOAT_EQ(run.GetBaseBeat(4.0f), 0.5f);
    EXPECT_FLOAT_EQ(run.GetBPS(1.0f), 5.0f) << "a custom entry replaces bpm / 60";
    EXPECT_FLOAT_EQ(run.GetBPS(4.5f), 3.0f);
    EXPECT_FLOAT_EQ(run.GetBaseBeatInPhase(1), 0.5f);
    // Unlike positions, phase indexes are not clamped: one outside the list answers 0.
    EXPECT_FLOAT_EQ(run.GetBaseBeatInPhase(2), 0.0f);
    EXPECT_FLOAT_EQ(run.GetBPSInPhase(-1), 0.0f);

    rig.Drop();
    // The change is announced when the head line, not the judge line, reaches the phase's start,
    // with 4.0 itself included.
    run.headLineBeatDiv = 3.99f;
    run.Check();
    EXPECT_TRUE(rig.Queued<BattlePhaseChangeCmd>().empty());
    run.headLineBeatDiv = 4.0f;
    run.Check();
    auto changes = rig.Queued<BattlePhaseChangeCmd>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->GetArgs().phase, 1);
    EXPECT_FLOAT_EQ(run.CurrentBaseBeat(), 0.5f);
    EXPECT_FLOAT_EQ(run.CurrentBPS(), 3.0f);
    run.Check();
    EXPECT_EQ(rig.Queued<BattlePhaseChangeCmd>().size(), 1u) << "announced once";
}

TEST(BattleTimeline, APhaseWithoutTilesStopsTheChart) {
    auto chart = MakeChart(Singles(1));
    chart->phases.push_back(std::make_unique<VexaScorePhaseData>());
    testing::QueueOnlyContext context;
    testing::FixedTempo tempo(0.5f);
    BattleCmdManager manager(context);
    BattleTouchQualityJudge judge(0.8f, tempo, {});
    // The controller is built by hand because RunRig runs Init while it is being constructed,
    // where the exception would escape the try block below.
    BattleRunController run(4.0f, manager, tempo);
    try {
        run.Init(chart, &judge);
        FAIL() << "an empty phase was accepted";
    } catch (const std::runtime_error& e) {
        // The number at the end is the index of the empty phase. The text is compared exactly, so
        // rewording the message breaks this test.
        EXPECT_STREQ(e.what(), "阶段节点为空:1");
    }
}

TEST(BattleTimeline, ResetRebuildsTheTilesAndReleasesTheFingers) {
    auto chart = MakeChart({{PlayNodeType::Long, {0}, 0.0f, 2.0f}, {PlayNodeType::Single, {1}, 2.0f, 1.0f}});
    RunRig rig(chart);
    rig.JudgeAt(0.0f);
    rig.run.Check();
    rig.Touch(TouchType::Down, 0, 0.0f, 3);
    // Leaves a held finger and a tile completed ahead of the head, so that Reset has both kinds of
    // state to clear.
    rig.run.SetNodeComplete(rig.run.GetNode(1), false);
    rig.Drop();
    rig.run.Reset(chart);
    EXPECT_EQ(rig.Queued<BattleForceTouchUpCmd>().size(), 1u);
    EXPECT_TRUE(rig.run.TouchRecords().empty());
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 0);
    EXPECT_EQ(rig.run.LastCompleteOffset(), 0);
    EXPECT_FLOAT_EQ(rig.run.headLineBeatDiv, -4.0f);
    EXPECT_FALSE(dynamic_cast<BattleLongNode*>(rig.run.GetNode(0))->PressDown()) << "fresh tiles";
}

TEST(BattleTimeline, CoordinatesOnTheField) {
    RunRig rig(MakeChart(Singles(1)));
    rig.run.headLineBeatDiv = 2.0f;
    // With a display length of 4 and the head line at 2: (3 - 2) / 4 = 0.25, and back the other
    // way 2 + 0.5 * 4 = 4. A height is only divided by 4, wherever the head line is.
    EXPECT_FLOAT_EQ(rig.run.ConvertToNormalizeY(3.0f), 0.25f);
    EXPECT_FLOAT_EQ(rig.run.ConvertToBeatDivY(0.5f), 4.0f);
    EXPECT_FLOAT_EQ(rig.run.ConvertToNormalizeHeight(2.0f), 0.5f);
    rig.run.baseBeatFactor = 2.0f;
    // The step is multiplied by the factor: 0.25 * 2 moves the head line from 2 to 2.5.
    rig.run.Update(0.25f);
    EXPECT_FLOAT_EQ(rig.run.headLineBeatDiv, 2.5f);
    rig.run.SetNodeToStart(5);  // outside the list: ignored
    rig.run.SetNodeToStart(0);
    EXPECT_TRUE(rig.run.GetNode(0)->StartFlag);
}

TEST(DisplayTranslate, ATallerScreenGrowsTheCanvasAndItsVerticalScale) {
    DisplayTranslateCalc tall;
    tall.AdaptScreen(1080, 2340);
    // The canvas width stays 720 and the height follows the screen's shape: 2340 * 720 / 1080 =
    // 1560. The vertical scale is that height over the reference 1280, 1.21875.
    EXPECT_FLOAT_EQ(tall.canvasHeight, 1560.0f);
    EXPECT_FLOAT_EQ(tall.canvasWidth, 720.0f);
    EXPECT_FLOAT_EQ(tall.GetAxisYScale(), 1.21875f);
    EXPECT_FLOAT_EQ(tall.ConvertToDisplayY(0.5f), 780.0f);
    EXPECT_FLOAT_EQ(tall.ConvertToNormalizeX(360.0f), 0.5f);

    DisplayTranslateCalc reference;
    reference.AdaptScreen(720, 1280);
    EXPECT_FLOAT_EQ(reference.canvasHeight, 1280.0f);
    EXPECT_FLOAT_EQ(reference.GetAxisYScale(), 1.0f);
    // A screen without a size must not lead to a division by zero; the scale still reads 1.
    reference.AdaptScreen(0, 0);
    EXPECT_FLOAT_EQ(reference.GetAxisYScale(), 1.0f);

    // Each axis is divided by its own screen size, 180 / 720 and 320 / 1280, with no flip of y. A
    // zero size answers the zero vector.
    BattleVector2 p = ScreenTranslateCalc::GetNormalizePos({180.0f, 320.0f}, 720, 1280);
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
    EXPECT_EQ(ScreenTranslateCalc::GetNormalizePos({1.0f, 1.0f}, 0, 0), BattleVector2{});
}

}  // namespace
}  // namespace game
