// The run controller's touch half: which tile a press concerns, what is ignored, what is an error,
// fingers resting on tiles, holds, remedy touches and the start tile.
#include <gtest/gtest.h>

#include "battle/BattleLongNode.h"
#include "engine/core/Log.h"
#include "runtime_unit_fixture.h"

namespace game {
namespace {

using testing::MakeChart;
using testing::RunRig;

// Singles on lanes 0, 1, 2 at 0, 1, 2 with the judge line at 0 and every tile loaded.
struct ThreeSingles : RunRig {
    ThreeSingles()
        : RunRig(MakeChart({{PlayNodeType::Single, {0}, 0.0f, 1.0f},
                            {PlayNodeType::Single, {1}, 1.0f, 1.0f},
                            {PlayNodeType::Single, {2}, 2.0f, 1.0f}})) {
        JudgeAt(0.0f);
        run.Check();
        Drop();
    }
    std::vector<int32_t> RightIds() const {
        std::vector<int32_t> ids;
        for (auto* c : Queued<BattleTouchRightCmd>()) ids.push_back(c->GetArgs().nodeId);
        return ids;
    }
    std::vector<int32_t> ErrorIds() const {
        std::vector<int32_t> ids;
        for (auto* c : Queued<BattleTouchErrorCmd>()) ids.push_back(c->GetArgs().nodeId);
        return ids;
    }
};

TEST(BattleTouch, TheLateAllowanceIsAnEighthOfASecondWithinItsBounds) {
    struct Case {
        float secondsPerDivision;
        float allowance;
    } cases[] = {{0.625f, 0.375f}, {0.0625f, 1.125f}, {0.25f, 0.5f}};
    for (const Case& c : cases) {
        RunRig rig(MakeChart({{PlayNodeType::Single, {0}, 0.0f, 1.0f}}), 4.0f, 0.8f, c.secondsPerDivision);
        EXPECT_FLOAT_EQ(BattleLateAllowance(rig.run), c.allowance) << c.secondsPerDivision;
    }
}

TEST(BattleTouch, APressCountsOnlyOnTheExpectedTile) {
    ThreeSingles rig;
    rig.Touch(TouchType::Down, 1, 1.2f, 1);  // on tile 1 while the head is untouched
    EXPECT_TRUE(rig.RightIds().empty());
    EXPECT_TRUE(rig.ErrorIds().empty());
    EXPECT_TRUE(rig.run.TouchRecords().empty());

    rig.Touch(TouchType::Down, 0, 0.1f, 2);
    EXPECT_EQ(rig.RightIds(), std::vector<int32_t>{0});
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 1);
    auto right = rig.Queued<BattleTouchRightCmd>()[0]->GetArgs();
    EXPECT_EQ(right.trackId, 0);
    EXPECT_EQ(right.touchType, TouchType::Down);
    EXPECT_FLOAT_EQ(right.beatDiv, 0.1f);
    EXPECT_EQ(right.qualityJudge.type, TouchJudgeType::Right);
    EXPECT_EQ(right.qualityJudge.qualityId, TouchJudgeQuality::Perfect);  // the judge line is at the tile
    EXPECT_FLOAT_EQ(right.qualityJudge.blockLength, 1.0f);

    rig.Touch(TouchType::Up, 0, 0.1f, 2);  // the record went with the completed tile
    EXPECT_EQ(rig.Queued<BattleTouchRightCmd>().size(), 1u);
}

TEST(BattleTouch, WrongLaneInsideATileIsAnErrorButJustBelowItIsIgnored) {
    ThreeSingles rig;
    rig.Touch(TouchType::Down, 3, 0.5f, 1);
    ASSERT_EQ(rig.ErrorIds(), std::vector<int32_t>{0});
    auto error = rig.Queued<BattleTouchErrorCmd>()[0]->GetArgs();
    EXPECT_EQ(error.nodeTrackId, 3);
    EXPECT_FLOAT_EQ(error.touchBeatDiv, 0.5f);

    // Just below the head (within half a division): a wrong lane is nothing, the right lane is judged.
    ThreeSingles below;
    below.Touch(TouchType::Down, 3, -0.5f, 1);
    EXPECT_TRUE(below.ErrorIds().empty());
    EXPECT_TRUE(below.RightIds().empty());
    below.Touch(TouchType::Down, 3, -0.51f, 2);
    EXPECT_TRUE(below.ErrorIds().empty());
    below.Touch(TouchType::Down, 0, -0.51f, 3);  // too far below to concern the tile
    EXPECT_TRUE(below.RightIds().empty());
    below.Touch(TouchType::Down, 0, -0.5f, 4);
    EXPECT_EQ(below.RightIds(), std::vector<int32_t>{0});
}

TEST(BattleTouch, LatePressOnAnotherLaneIsAnErrorUnlessItLandsOnTheNextTile) {
    // Tiles far enough apart that a press can be late for the first without being inside the second.
    auto chart = MakeChart({{PlayNodeType::Single, {0}, 0.0f, 1.0f}, {PlayNodeType::Single, {1}, 1.2f, 1.0f}});
    RunRig late(chart);
    late.JudgeAt(0.5f);
    late.run.Check();
    late.Drop();
    late.Touch(TouchType::Down, 1, 1.25f, 1);  // late for tile 0 (L = 0.375 here), on tile 1's lane and block
    EXPECT_TRUE(late.Queued<BattleTouchErrorCmd>().empty());
    EXPECT_TRUE(late.Queued<BattleTouchRightCmd>().empty());
    late.Touch(TouchType::Down, 3, 1.1f, 2);  // late, on no tile
    ASSERT_EQ(late.Queued<BattleTouchErrorCmd>().size(), 1u);
    EXPECT_EQ(late.Queued<BattleTouchErrorCmd>()[0]->GetArgs().nodeId, 0);
}

TEST(BattleTouch, SeveralPressesOfOneFrameAreAllHandledAfterAWrongOne) {
    ThreeSingles rig;
    rig.Touch(TouchType::Down, 3, 0.5f, 1);
    rig.Touch(TouchType::Down, 0, 0.5f, 2);
    EXPECT_EQ(rig.ErrorIds(), std::vector<int32_t>{0});
    EXPECT_EQ(rig.RightIds(), std::vector<int32_t>{0}) << "the error only acts when its command runs";
}

TEST(BattleTouch, ASecondFingerPlaysOnWhileTheFirstHoldsALongTile) {
    RunRig rig(MakeChart({{PlayNodeType::Long, {0}, 0.0f, 4.0f},
                          {PlayNodeType::Single, {2}, 1.0f, 1.0f},
                          {PlayNodeType::Single, {3}, 2.0f, 1.0f}}));
    rig.JudgeAt(0.0f);
    rig.run.Check();
    rig.Drop();
    rig.Touch(TouchType::Down, 0, 0.0f, 1);
    EXPECT_EQ(rig.run.GetNodeOccupyTouchCount(0), 1);
    rig.Touch(TouchType::Down, 0, 0.0f, 1);  // a second Down of the same finger means nothing
    EXPECT_EQ(rig.Queued<BattleTouchRightCmd>().size(), 1u);

    rig.JudgeAt(1.0f);
    rig.Touch(TouchType::Stay, 3, 0.0f, 1);  // the held finger's position follows the head line
    rig.Touch(TouchType::Down, 2, 1.0f, 2);
    auto rights = rig.Queued<BattleTouchRightCmd>();
    ASSERT_EQ(rights.size(), 3u);
    EXPECT_EQ(rights[1]->GetArgs().touchType, TouchType::Stay);
    EXPECT_EQ(rights[1]->GetArgs().nodeId, 0);
    EXPECT_FLOAT_EQ(rights[1]->GetArgs().beatDiv, 1.0f);
    EXPECT_EQ(rights[2]->GetArgs().nodeId, 1);
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 0) << "the long tile is still held";
    EXPECT_EQ(rig.run.LastCompleteOffset(), 1);

    rig.JudgeAt(2.0f);
    rig.Touch(TouchType::Down, 3, 2.0f, 3);  // the tile after both
    EXPECT_EQ(rig.Queued<BattleTouchRightCmd>().back()->GetArgs().nodeId, 2);
    EXPECT_EQ(rig.run.LastCompleteOffset(), 2);

    rig.Touch(TouchType::Up, 0, 0.0f, 1);  // lifted early: complete, the head skips what was played
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 3);
    auto up = rig.Queued<BattleTouchRightCmd>().back()->GetArgs();
    EXPECT_EQ(up.touchType, TouchType::Up);
    EXPECT_EQ(up.qualityJudge.type, TouchJudgeType::Break);
}

TEST(BattleTouch, HoldsAreCreditedPerWholeBeatDivision) {
    RunRig rig(MakeChart({{PlayNodeType::Long, {1}, 0.0f, 3.0f}, {PlayNodeType::Single, {0}, 3.0f, 1.0f}}));
    rig.JudgeAt(0.0f);
    rig.run.Check();
    rig.Drop();
    rig.Touch(TouchType::Down, 1, 0.0f, 7);
    std::vector<int32_t> credits;
    // The finger rests at the judge line; the head line carries it up the tile.
    for (float at : {0.5f, 1.49f, 1.5f, 2.0f, 2.5f}) {
        rig.JudgeAt(at);
        rig.Touch(TouchType::Stay, 1, 0.0f, 7);
        auto judge = rig.Queued<BattleTouchRightCmd>().back()->GetArgs().qualityJudge;
        credits.push_back(judge.type == TouchJudgeType::Right ? judge.judgeLength : -1);
    }
    EXPECT_EQ(credits, (std::vector<int32_t>{-1, -1, 1, -1, 2}));
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 1) << "held to half a division before its end";
    EXPECT_TRUE(rig.run.TouchRecords().empty());
}

TEST(BattleTouch, DoubleTileTakesOnePressPerBlock) {
    RunRig rig(MakeChart({{PlayNodeType::Double, {0, 2}, 0.0f, 1.0f}, {PlayNodeType::Single, {1}, 1.0f, 1.0f}}));
    rig.JudgeAt(0.0f);
    rig.run.Check();
    rig.Drop();
    rig.Touch(TouchType::Down, 0, 0.2f, 1);
    rig.Touch(TouchType::Down, 0, 0.2f, 2);  // that block is clicked: refused, nothing else concerned
    EXPECT_EQ(rig.Queued<BattleTouchRightCmd>().size(), 1u);
    EXPECT_TRUE(rig.Queued<BattleTouchErrorCmd>().empty());
    rig.Touch(TouchType::Down, 2, 0.2f, 3);
    auto rights = rig.Queued<BattleTouchRightCmd>();
    ASSERT_EQ(rights.size(), 2u);
    EXPECT_EQ(rights[1]->GetArgs().hitBlockIndex, 1);
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 1);
}

TEST(BattleTouch, TheStartTileIsNeitherScoredNorAnErrorAndGuardsOtherPresses) {
    RunRig rig(MakeChart({{PlayNodeType::Start, {1}, -3.2f, 1.0f}, {PlayNodeType::Single, {0}, 0.0f, 1.0f}}));
    rig.Drop();  // head line -4, judge line -3.2: the start tile waits on it
    rig.Touch(TouchType::Down, 1, -1.0f, 1);  // above the start tile
    rig.Touch(TouchType::Down, 3, -3.0f, 2);  // on it, wrong lane
    EXPECT_TRUE(rig.Queued<BattleTouchRightCmd>().empty());
    EXPECT_TRUE(rig.Queued<BattleTouchErrorCmd>().empty());
    rig.Touch(TouchType::Down, 1, -3.0f, 3);
    auto rights = rig.Queued<BattleTouchRightCmd>();
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_TRUE(rights[0]->GetArgs().startFlag);
    EXPECT_EQ(rights[0]->GetArgs().qualityJudge, TouchJudgeResult{});
    EXPECT_FALSE(rig.run.GetNode(0)->StartFlag);
    EXPECT_EQ(rig.run.GetHeadNodeIndex(), 1);
}

TEST(BattleTouch, ReleasingRecordsAndRemedyTouches) {
    RunRig rig(MakeChart({{PlayNodeType::Long, {0}, 0.0f, 4.0f}, {PlayNodeType::Long, {2}, 4.0f, 4.0f}}));
    rig.JudgeAt(0.0f);
    rig.run.Check();
    rig.Drop();
    rig.Touch(TouchType::Down, 0, 0.0f, 1);
    BattleNodeBase* hold = rig.run.GetNode(0);
    rig.run.RemoveTouchNode(1, true);
    EXPECT_TRUE(dynamic_cast<BattleLongNode*>(hold)->PressUp());
    EXPECT_EQ(rig.Queued<BattleForceTouchUpCmd>().size(), 1u);
    rig.run.RemoveTouchNode(1, true);  // no record: nothing
    EXPECT_EQ(rig.Queued<BattleForceTouchUpCmd>().size(), 1u);

    engine::LogCapture log;
    BattleNodeBase* second = rig.run.GetNode(1);
    rig.run.AddTouchNode(1000, hold, {0.1f, 0.2f});
    rig.run.AddRemedyNode({1000, second, {0.6f, 0.3f}});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "补全id冲突:1000"));
    rig.run.AddRemedyNode({1000, second, {0.6f, 0.3f}});  // the same record again: nothing
    ASSERT_EQ(rig.run.RemedyRecords().size(), 1u);
    ASSERT_EQ(rig.run.TouchRecords().size(), 1u);
    EXPECT_EQ(rig.run.TouchRecords()[0].touchNode, second) << "the remedy record replaced the touch";

    rig.run.RemoveRemedyNode(second);
    EXPECT_EQ(rig.run.RemedyRecords().size(), 1u) << "dropped at the next remedy pass";
    rig.run.RemedyClick();
    EXPECT_TRUE(rig.run.RemedyRecords().empty());

    rig.run.ClearTouchNode(false);
    EXPECT_TRUE(rig.run.TouchRecords().empty());
}

}  // namespace
}  // namespace game
