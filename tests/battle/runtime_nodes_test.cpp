// Tile nodes: which touches each kind takes, when it is missed or complete, and what auto play posts.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleDoubleNode.h"
#include "battle/BattleLongNode.h"
#include "battle/BattleSingleNode.h"
#include "runtime_fixture.h"

namespace game {
namespace {

using testing::MakeChart;

// Drives the tile nodes directly, without an engine or a battle. Each test but the lane and
// null-data ones builds a chart, gives a node a raw pointer into it together with a FakeHost, and
// then feeds it touches made by At. The host answers from plain fields that a test may change
// midway, and it only records auto touches, so a test must pass the matching press or release to
// the node itself. Nodes keep their state between calls, so the order of the expectations matters,
// and the chart stays in scope as long as its nodes.
class FakeHost : public IBattleNodeHost {
public:
    struct Post {
        TouchType type;
        BattleVector2 pos;
        int32_t touchId;
    };
    float HeadLineBeatDiv() const override { return headLine; }
    float DisplayLength() const override { return 4.0f; }
    float SecondToBeatDiv(float dt) const override { return dt * divisionsPerSecond; }
    void PostAutoTouch(TouchType type, BattleVector2 pos, int32_t touchId) override { posts.push_back({type, pos, touchId}); }

    // With a display length of 4, a tile starting at 10 stands at height (10 − 8) / 4 = 0.5.
    float headLine = 8.0f;
    float divisionsPerSecond = 4.0f;  // L = 0.5
    std::vector<Post> posts;
};

// The second argument is a chart position in beat divisions, not a screen height. With onlyCheck
// set, the press asks for an answer without changing the node.
BattleTouchData At(int32_t lane, float beatDiv, int32_t touchId = 1, bool onlyCheck = false) {
    return {BattleNodeBase::LaneCentre(lane), beatDiv, touchId, onlyCheck};
}

TEST(BattleNodes, LaneOfAPositionIsClampedToTheFourLanes) {
    // Lanes are 0.25 wide and a border belongs to the lane on its right: 0.2499 gives 0, 0.25
    // gives 1. At 1.0 the division would give 4, so the clamp has to bring it back to 3.
    struct Case {
        float x;
        int32_t lane;
    } cases[] = {{-0.1f, 0}, {0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.74f, 2}, {0.75f, 3}, {1.0f, 3}, {7.0f, 3}};
    for (const Case& c : cases) EXPECT_EQ(BattleNodeBase::GetTrackId(c.x), c.lane) << c.x;
}

TEST(BattleNodes, ANodeWithoutChartDataCannotBeMade) {
    FakeHost host;
    // Caught by hand because the message matters as well as the type: it has to carry the node
    // index, here 7.
    try {
        BattleSingleNode node(7, nullptr, host);
        FAIL() << "constructed without data";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "节点数据为空:7");
    }
}

TEST(BattleNodes, SingleTakesOnePressOnItsLaneAndIsMissedAtItsEnd) {
    auto chart = MakeChart({{PlayNodeType::Single, {2}, 10.0f, 1.0f}});
    FakeHost host;
    BattleSingleNode node(0, chart->phases[0]->nodes[0].get(), host);

    // A wrong lane still yields a result, with isRight false; an empty optional means the node
    // does not take the touch at all. The tests below rely on that difference.
    ASSERT_TRUE(node.OnPressDown(At(1, 10.2f)).has_value());
    EXPECT_FALSE(node.OnPressDown(At(1, 10.2f))->isRight);
    EXPECT_TRUE(node.OnPressDown(At(2, 10.2f, 1, true))->isRight);
    EXPECT_FALSE(node.CheckComplete()) << "a trial press changes nothing";
    EXPECT_FALSE(node.OnPress(At(2, 10.2f)).has_value());

    // The tile ends at 10 + 1 = 11, and the end itself already counts as missed.
    EXPECT_FALSE(node.CheckMiss(10.99f).isMiss);
    BattleMissResult miss = node.CheckMiss(11.0f);
    EXPECT_TRUE(miss.isMiss);
    EXPECT_EQ(miss.missBlockIndexList, std::vector<int32_t>{0});

    // CheckMiss only reports: the same tile can still be pressed afterwards, and once clicked it
    // is no longer missed.
    EXPECT_TRUE(node.OnPressDown(At(2, 10.2f))->isRight);
    EXPECT_TRUE(node.CheckComplete());
    EXPECT_FALSE(node.OnPressDown(At(2, 10.2f)).has_value()) << "a clicked tile refuses further presses";
    EXPECT_FALSE(node.CheckMiss(11.5f).isMiss);
}

TEST(BattleNodes, DoubleBlocksAreClickedOneByOne) {
    auto chart = MakeChart({{PlayNodeType::Double, {1, 2}, 4.0f, 1.0f}});
    FakeHost host;
    BattleDoubleNode node(0, chart->phases[0]->nodes[0].get(), host);

    std::optional<BattleTouchResult> first = node.OnPressDown(At(1, 4.0f));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isRight);
    EXPECT_EQ(first->hitBlockIndex, 0);
    EXPECT_FALSE(node.OnPressDown(At(1, 4.0f)).has_value());
    // Lane 0 holds no block of this tile, so the press is answered as wrong with index -1, whereas
    // the repeated press on lane 1 above got no answer.
    std::optional<BattleTouchResult> wrong = node.OnPressDown(At(0, 4.0f));
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->isRight);
    EXPECT_EQ(wrong->hitBlockIndex, -1);

    BattleMissResult miss = node.CheckMiss(5.0f);
    EXPECT_TRUE(miss.isMiss);
    EXPECT_EQ(miss.missBlockIndexList, std::vector<int32_t>{1});
    EXPECT_FALSE(node.CheckComplete());
    // Block indices follow the order of the lane list {1, 2}, so lane 2 is block 1.
    EXPECT_EQ(node.OnPressDown(At(2, 4.0f))->hitBlockIndex, 1);
    EXPECT_TRUE(node.CheckComplete());
    EXPECT_FALSE(node.CheckMiss(5.0f).isMiss);
}

TEST(BattleNodes, LongTileIsCaughtUntilOneDivisionPlusTheLateAllowance) {
    auto chart = MakeChart({{PlayNodeType::Long, {0}, 10.0f, 3.0f}});
    FakeHost host;  // L = 0.125 s × 4 divisions per second = 0.5
    BattleLongNode node(0, chart->phases[0]->nodes[0].get(), host);

    // The limit is start + 1 + L = 10 + 1 + 0.5 = 11.5, exclusive for a press and inclusive for a
    // miss, although the tile itself runs on to 13.
    EXPECT_TRUE(node.OnPressDown(At(0, 11.4f, 1, true))->isRight);
    EXPECT_FALSE(node.OnPressDown(At(0, 11.5f, 1, true)).has_value());
    EXPECT_FALSE(node.CheckMiss(11.49f).isMiss);
    EXPECT_TRUE(node.CheckMiss(11.5f).isMiss);
    EXPECT_EQ(node.GetAllowSameTouchCount(), 1);

    // Changing the host takes effect on the same node, so L must be worked out at each call. Here
    // 0.125 × 100 = 12.5 is cut to 1.125, which moves the limit to 12.125.
    host.divisionsPerSecond = 100.0f;  // L clamps to 1.125
    EXPECT_TRUE(node.OnPressDown(At(0, 12.1f, 1, true)).has_value());
    // 0.125 × 0.1 = 0.0125 is raised to 0.375, so the limit is 11.375 and a press exactly there is
    // refused.
    host.divisionsPerSecond = 0.1f;  // L clamps to 0.375
    EXPECT_FALSE(node.OnPressDown(At(0, 11.375f, 1, true)).has_value());
}

TEST(BattleNodes, LongTileFollowsOnlyTheFingerThatPressedIt) {
    auto chart = MakeChart({{PlayNodeType::Long, {3}, 10.0f, 3.0f}});
    FakeHost host;
    BattleLongNode node(0, chart->phases[0]->nodes[0].get(), host);
    EXPECT_FALSE(node.OnPress(At(3, 10.5f, 5)).has_value()) << "not pressed yet";
    ASSERT_TRUE(node.OnPressDown(At(3, 10.0f, 5))->isRight);
    EXPECT_FALSE(node.OnPressDown(At(3, 10.1f, 6)).has_value()) << "already held";

    EXPECT_FALSE(node.OnPress(At(3, 11.0f, 6)).has_value());
    EXPECT_FALSE(node.OnPressUp(At(3, 11.0f, 6)).has_value());
    // A forced release by another finger must leave the hold of finger 5 alone.
    node.ForcePressUp(6);
    EXPECT_FALSE(node.PressUp());

    EXPECT_TRUE(node.OnPress(At(3, 12.0f, 5))->isRight);
    // Held from 10 to 12 out of a length of 3.
    EXPECT_FLOAT_EQ(node.GetDegreeOfComplete(), 2.0f / 3.0f);
    EXPECT_FALSE(node.CheckComplete());
    node.OnPress(At(3, 12.5f, 5));  // End − 0.5: held far enough
    EXPECT_TRUE(node.CheckComplete());
    // Completion came from the hold alone; the finger has not been lifted.
    EXPECT_FALSE(node.PressUp());
    EXPECT_FALSE(node.CheckMiss(20.0f).isMiss);
}

TEST(BattleNodes, LongTileReleasedEarlyIsCompleteWithItsDegree) {
    auto chart = MakeChart({{PlayNodeType::Long, {1}, 0.0f, 4.0f}});
    FakeHost host;
    BattleLongNode node(0, chart->phases[0]->nodes[0].get(), host);
    node.OnPressDown(At(1, 0.0f, 2));
    node.OnPress(At(1, 1.0f, 2));
    // Releasing completes the tile however short the hold was; only the degree, 1 of 4 divisions,
    // tells how much was held.
    EXPECT_TRUE(node.OnPressUp(At(1, 1.0f, 2))->isRight);
    EXPECT_TRUE(node.CheckComplete());
    EXPECT_FLOAT_EQ(node.GetDegreeOfComplete(), 0.25f);
    EXPECT_FALSE(node.OnPressUp(At(1, 1.0f, 2)).has_value()) << "released once";
}

TEST(BattleNodes, FixMissToCompleteMarksWhatWasMissed) {
    auto chart = MakeChart({{PlayNodeType::Single, {0}, 0.0f, 1.0f},
                            {PlayNodeType::Double, {0, 2}, 1.0f, 1.0f},
                            {PlayNodeType::Long, {1}, 2.0f, 2.0f}});
    FakeHost host;
    BattleSingleNode single(0, chart->phases[0]->nodes[0].get(), host);
    BattleDoubleNode twin(1, chart->phases[0]->nodes[1].get(), host);
    BattleLongNode hold(2, chart->phases[0]->nodes[2].get(), host);
    single.FixMissToComplete({0});
    // Index 9 has no block and must be ignored; block 0 stays unclicked, so the double tile is not
    // complete yet.
    twin.FixMissToComplete({1, 9});
    hold.FixMissToComplete({0});
    EXPECT_TRUE(single.CheckComplete());
    EXPECT_FALSE(twin.CheckComplete());
    EXPECT_TRUE(twin.AlreadyClick(1));
    EXPECT_TRUE(hold.CheckComplete());
    // The long tile counts as pressed although no finger ever touched it.
    EXPECT_TRUE(hold.PressDown());
}

TEST(BattleNodes, AutoTouchPressesAtTheLaneCentreOnceTheTileIsReached) {
    auto chart = MakeChart({{PlayNodeType::Single, {2}, 10.0f, 1.0f},
                            {PlayNodeType::Double, {1, 3}, 11.0f, 1.0f},
                            {PlayNodeType::Long, {0}, 12.0f, 2.0f}});
    FakeHost host;  // head line 8, display length 4
    BattleSingleNode single(3, chart->phases[0]->nodes[0].get(), host);
    BattleDoubleNode twin(4, chart->phases[0]->nodes[1].get(), host);
    BattleLongNode hold(5, chart->phases[0]->nodes[2].get(), host);

    single.AutoTouch(9.99f);
    EXPECT_TRUE(host.posts.empty());
    // One call posts the whole tap, Down and then Up. The x is the centre of lane 2, 2 × 0.25 +
    // 0.125 = 0.625.
    single.AutoTouch(10.0f);
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(host.posts[0].type, TouchType::Down);
    EXPECT_EQ(host.posts[1].type, TouchType::Up);
    EXPECT_EQ(host.posts[0].touchId, 103);
    EXPECT_FLOAT_EQ(host.posts[0].pos.x, 0.625f);
    EXPECT_FLOAT_EQ(host.posts[0].pos.y, 0.5f);

    host.posts.clear();
    // Block 0 is clicked by hand, leaving only block 1 on lane 3 to be posted, at x = 0.875.
    twin.OnPressDown(At(1, 11.0f));
    twin.AutoTouch(11.0f);
    ASSERT_EQ(host.posts.size(), 1u) << "only the block not yet clicked";
    EXPECT_EQ(host.posts[0].touchId, 101);
    EXPECT_FLOAT_EQ(host.posts[0].pos.x, 0.875f);

    host.posts.clear();
    hold.AutoTouch(11.9f);
    hold.AutoTouch(12.0f);
    // Stands in for the delivery of the posted Down. It uses finger 105, the id the later Up must
    // carry, because the node follows only the finger that pressed it.
    hold.OnPressDown(At(0, 12.5f, 105));
    // The end, 12 + 2 = 14, still posts a Stay; the Up comes only once the line is past it.
    hold.AutoTouch(14.0f);
    hold.AutoTouch(14.01f);
    ASSERT_EQ(host.posts.size(), 3u);
    EXPECT_EQ(host.posts[0].type, TouchType::Down);
    EXPECT_FLOAT_EQ(host.posts[0].pos.y, (12.0f + 0.5f - 8.0f) / 4.0f);
    EXPECT_EQ(host.posts[1].type, TouchType::Stay);
    EXPECT_EQ(host.posts[2].type, TouchType::Up);
    EXPECT_EQ(host.posts[2].touchId, 105);
    hold.OnPressUp(At(0, 14.0f, 105));
    hold.AutoTouch(14.5f);
    EXPECT_EQ(host.posts.size(), 3u) << "no release after the release";
}

}  // namespace
}  // namespace game
