// The accompaniment tile: a main hold beside a run of further tap and hold blocks, and its visual.
#include <gtest/gtest.h>

#include "battle_view/BattleAccompanyEffect.h"
#include "battle_view/BattleAccompanyNode.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/BattleLongEffect.h"
#include "engine/core/Transform.h"
#include "view_fixture.h"

namespace game {
namespace {

// A timeline where 0.125 s is `late` beat divisions.
class Host : public IBattleNodeHost {
public:
    float late = 0.5f;
    float HeadLineBeatDiv() const override { return 0.0f; }
    float DisplayLength() const override { return 4.0f; }
    float SecondToBeatDiv(float dt) const override { return dt / 0.125f * late; }
    void PostAutoTouch(TouchType type, BattleVector2 pos, int32_t touchId) override { touches.push_back(touchId); }
    std::vector<int32_t> touches;
};

// Main hold in lane 0 over 0..8; additional blocks in lanes 2, 3, 2 at 1, 3 (a hold of 1.5) and 5.
VexaPlayNodeData Accompany() {
    VexaPlayNodeData node;
    node.type = PlayNodeType::Accompany;
    node.blocks = {{0, 0, 8}, {2, 1, 1}, {3, 3, 1.5f}, {2, 5, 1}};
    return node;
}

BattleTouchData Touch(int32_t lane, float beatDiv, int32_t id = 1, bool check = false) {
    return {static_cast<float>(lane) * 0.25f + 0.1f, beatDiv, id, check};
}

TEST(AccompanyNode, BlocksBecomeTapsOrHoldsByLength) {
    Host host;
    VexaPlayNodeData data = Accompany();
    BattleAccompanyNode node(5, &data, host);
    ASSERT_EQ(node.AdditionalBlocks().size(), 3u);
    EXPECT_NE(dynamic_cast<BattleSingleNode*>(node.AdditionalBlocks()[0].get()), nullptr) << "length 1 is a tap";
    EXPECT_NE(dynamic_cast<BattleLongNode*>(node.AdditionalBlocks()[1].get()), nullptr) << "length 1.5 is a hold";
    EXPECT_EQ(node.AdditionalBlocks()[1]->Id, 2);
    EXPECT_EQ(node.GetAllowSameTouchCount(), 0);
    node.AutoTouch(3.2f);
    // The main hold (id 0) and the blocks already due press with 100 + their block id.
    EXPECT_EQ(host.touches, (std::vector<int32_t>{100, 101, 101, 102}));
}

TEST(AccompanyNode, TouchesGoToTheMainLaneOrTheDueBlock) {
    Host host;
    VexaPlayNodeData data = Accompany();
    BattleAccompanyNode node(5, &data, host);
    // The main lane gets the main hold's answer even while block 1 is due.
    auto main = node.OnPressDown(Touch(0, 1.0f, 1, true));
    ASSERT_TRUE(main && main->isRight);
    EXPECT_EQ(main->hitBlockIndex, 0);
    EXPECT_TRUE(node.MainPress()) << "set during the check too";
    // An unrelated lane while block 1 is due is an error; when nothing is near, it is ignored.
    auto wrong = node.OnPressDown(Touch(1, 1.5f));
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->isRight);
    EXPECT_FALSE(node.OnPressDown(Touch(1, 7.5f)));
    auto hit = node.OnPressDown(Touch(2, 1.2f));
    ASSERT_TRUE(hit && hit->isRight);
    EXPECT_EQ(hit->hitBlockIndex, 1);
    EXPECT_TRUE(node.AdditionalPress(1));
    EXPECT_FLOAT_EQ(node.GetShowStart(), 3.0f) << "the first block not yet taken";
}

TEST(AccompanyNode, EarlyWrongLaneCountsOnlyWhileThePreviousBlockWaits) {
    for (bool firstTaken : {false, true}) {
        Host host;
        VexaPlayNodeData data = Accompany();
        BattleAccompanyNode node(5, &data, host);
        if (firstTaken) node.FixMissToComplete({1});
        // 0.3 before block 2 (lane 3), in lane 1: neither the main lane nor block 2's.
        auto answer = node.OnPressDown(Touch(1, 2.7f));
        SCOPED_TRACE(firstTaken);
        EXPECT_EQ(answer.has_value(), !firstTaken);
        if (answer) {
            EXPECT_FALSE(answer->isRight);
        }
    }
}

TEST(AccompanyNode, MissCompletionAndDegree) {
    Host host;
    VexaPlayNodeData data = Accompany();
    BattleAccompanyNode node(5, &data, host);
    // Nobody held the main block: missed with [0] once the allowance has passed.
    BattleMissResult miss = node.CheckMiss(0.0f + 1.0f + 0.5f);
    EXPECT_TRUE(miss.isMiss);
    EXPECT_EQ(miss.missBlockIndexList, (std::vector<int32_t>{0}));
    node.FixMissToComplete({0});
    miss = node.CheckMiss(2.0f);
    EXPECT_TRUE(miss.isMiss);
    EXPECT_EQ(miss.missBlockIndexList, (std::vector<int32_t>{1}));
    node.FixMissToComplete({1, 2, 3});
    EXPECT_TRUE(node.CheckComplete());

    // Main held half way (press at 0, hold report at 4 of 0..8), blocks at 1 and 0.
    VexaPlayNodeData two;
    two.type = PlayNodeType::Accompany;
    two.blocks = {{0, 0, 8}, {2, 1, 1}, {3, 3, 2}};
    BattleAccompanyNode halves(6, &two, host);
    ASSERT_TRUE(halves.OnPressDown(Touch(0, 0.0f, 9)));
    ASSERT_TRUE(halves.OnPress(Touch(0, 4.0f, 9)));
    EXPECT_FLOAT_EQ(halves.GetDegreeOfComplete(), (0.5f + 0.5f) * 0.5f);
    // A release of the main hold answers for block 0; another finger's release is nobody's.
    EXPECT_FALSE(halves.OnPressUp(Touch(0, 4.5f, 3)));
    auto up = halves.OnPressUp(Touch(0, 4.5f, 9));
    ASSERT_TRUE(up && up->isRight);
    EXPECT_EQ(up->hitBlockIndex, 0);
}

class AccompanyEffectTest : public viewtest::ViewTest {};

TEST_F(AccompanyEffectTest, ChildrenAreLaidOutAndTheErrorMarkerFindsTheDueBlock) {
    MakeCanvas();
    auto chart = std::make_unique<VexaBattleData>();
    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->AddNode(std::make_unique<VexaPlayNodeData>(Accompany()));
    chart->phases.push_back(std::move(phase));
    BattleEffectManager manager(4.0f);
    manager.Init(*chart);
    auto* fx = dynamic_cast<BattleAccompanyEffect*>(manager.GetEffect(0));
    ASSERT_TRUE(fx);
    engine::GameObject* root = fx->GoRoot();
    EXPECT_EQ(root->name, "Accompany_0_0");
    ASSERT_TRUE(root->Find("Main") && root->Find("Add1") && root->Find("Add2") && root->Find("Add3"));
    EXPECT_FLOAT_EQ(root->Find("Add2")->rectTransform()->anchoredPosition.y, 3.0f / 4.0f * 1280.0f);
    EXPECT_FLOAT_EQ(root->Find("Add2")->rectTransform()->sizeDelta.y, 1.5f / 4.0f * 1280.0f);
    EXPECT_NE(dynamic_cast<BattleLongEffect*>(fx->BlockEffects()[2].get()), nullptr);
    EXPECT_EQ(fx->AdditionalTracks(), (std::vector<int32_t>{2, 3}));

    // A wrong touch in an unrelated lane before the main hold is held marks the whole tile.
    EXPECT_EQ(fx->GetErrorObject(1, 1.5f), root);
    // In an additional lane it marks the block due at that moment, until that block is pressed.
    EXPECT_EQ(fx->GetErrorObject(3, 3.5f), root->Find("Add2"));
    BattleEffectInputData press;
    press.hitBlockIndex = 2;
    press.beatDiv = 3.0f;
    manager.SetNodeDisplay(0);
    manager.SetPressDownEffect(0, press);
    EXPECT_TRUE(fx->Pressed(2));
    EXPECT_EQ(fx->GetErrorObject(3, 3.5f), root);
    // The start marker goes to the first block not yet pressed.
    fx->OpenStartEffect();
    EXPECT_EQ(fx->OpenStartNode(), fx->BlockEffects()[0].get());
    fx->CloseStartEffect();
    EXPECT_EQ(fx->OpenStartNode(), nullptr);
    manager.Reset(false);
    EXPECT_FALSE(fx->Pressed(2));
}

}  // namespace
}  // namespace game
