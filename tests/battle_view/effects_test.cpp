// The tile effects and their manager: node objects built on the battle canvas, tap and hold feedback,
// miss blinking, the error marker, and the start tile dropped when the run loops.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle_view/BattleDoubleEffect.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/BattleLongEffect.h"
#include "battle_view/BattleSingleEffect.h"
#include "engine/core/Transform.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Text.h"
#include "ui/anim/ActiveLoopTween.h"
#include "ui/anim/AlphaTween.h"
#include "ui/anim/ScriptAnimBase.h"
#include "view_fixture.h"

namespace game {
namespace {

// One tile of a test chart. A block reads as lane, starting division and length in divisions, so
// {2, 1, 3} lies in lane 2 and runs from division 1 to division 4.
struct Tile {
    PlayNodeType type;
    std::vector<VexaBlockData> blocks;
};

// Phases of tiles; D = 4 beat divisions on the 720 × 1280 canvas, so one division is 320 units tall.
std::unique_ptr<VexaBattleData> Chart(const std::vector<std::vector<Tile>>& phases) {
    // Each inner list becomes one phase, with its tiles added in the order written. That order
    // matters to the tests, because effect ids count through the tiles of all phases in sequence.
    auto data = std::make_unique<VexaBattleData>();
    data->sampleRate = 44100;
    // Half a second of samples per beat at 44100 Hz, which agrees with the 120 bpm given to the
    // phases below.
    data->samplePerBeat = 22050;
    for (const auto& tiles : phases) {
        auto phase = std::make_unique<VexaScorePhaseData>();
        // Read before the phase is pushed, so the index equals the place the phase will have in
        // the list. It turns up as the first number in object names such as Double_1_0.
        phase->index = static_cast<int32_t>(data->phases.size());
        phase->bpm = 120;
        phase->baseBeat = 1;
        for (const Tile& t : tiles) {
            auto node = std::make_unique<VexaPlayNodeData>();
            node->type = t.type;
            node->blocks = t.blocks;
            phase->AddNode(std::move(node));
        }
        data->phases.push_back(std::move(phase));
    }
    return data;
}

// A judged touch of the Right type, with the quality under test. beatDiv is the touch's place on
// the chart's own division scale, not relative to the tile, and a hit of -1 stands for a touch
// that met none of the tile's blocks.
BattleEffectInputData Press(TouchJudgeQuality quality, float beatDiv = 0.0f, int32_t hit = 0) {
    BattleEffectInputData d;
    d.beatDiv = beatDiv;
    d.hitBlockIndex = hit;
    d.judgeResult.type = TouchJudgeType::Right;
    d.judgeResult.qualityId = quality;
    return d;
}

// Gives each test a fresh canvas and a manager built for 4 divisions, the same D that the expected
// positions are worked out from. Tests fill the manager themselves by calling Init with a chart.
class EffectsTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        canvas = MakeCanvas();
        manager = std::make_unique<BattleEffectManager>(4.0f);
    }
    void TearDown() override {
        // The manager goes before the base fixture is torn down, so it never outlives the scene
        // its effects were built in.
        manager.reset();
        ViewTest::TearDown();
    }
    engine::GameObject* canvas = nullptr;
    std::unique_ptr<BattleEffectManager> manager;
};

TEST_F(EffectsTest, BuildsOneNamedObjectPerTileInIdOrderAcrossPhases) {
    // Four tiles in two phases: ids run 0 to 3 straight through, while the names restart their
    // second number in each phase. The double is therefore id 2 but is named Double_1_0.
    auto chart = Chart({{{PlayNodeType::Single, {{0, 0, 1}}}, {PlayNodeType::Long, {{2, 1, 3}}}},
                        {{PlayNodeType::Double, {{1, 5, 1}, {3, 5, 1}}}, {PlayNodeType::Crazy, {{0, 6, 1}}}}});
    engine::LogCapture cap;
    manager->Init(*chart);
    ASSERT_EQ(manager->EffectCount(), 4);
    EXPECT_FALSE(cap.ContainsSubstring("cannot make")) << "no template is looked for a kind that has none";
    EXPECT_EQ(manager->NodeParent(), &canvas->transform());
    EXPECT_EQ(manager->GetEffect(0)->GoRoot()->name, "Single_0_0");
    EXPECT_EQ(manager->GetEffect(1)->GoRoot()->name, "Long_0_1");
    EXPECT_EQ(manager->GetEffect(2)->GoRoot()->name, "Double_1_0");
    EXPECT_EQ(manager->GetEffect(3), nullptr) << "a kind without an effect leaves an empty slot";
    engine::RectTransform* hold = manager->GetEffect(1)->GoRoot()->rectTransform();
    // The object is as tall as the hold is long: 3 of 4 divisions on a 1280 canvas gives 960.
    EXPECT_FLOAT_EQ(hold->sizeDelta.y, 3.0f / 4.0f * 1280.0f);
    EXPECT_FLOAT_EQ(hold->anchoredPosition.y, 1280.0f) << "made at the top of the canvas";
    // The hold's block sits in lane 2; the double's blocks are Single instances named by index.
    auto* longFx = static_cast<BattleLongEffect*>(manager->GetEffect(1));
    // A lane is a quarter of the 720 canvas, 180 wide, so lane 2 starts at x = 360 and lane 3,
    // checked below for the double, at 540.
    EXPECT_FLOAT_EQ(longFx->Block()->rectTransform()->anchoredPosition.x, 2 * 0.25f * 720.0f);
    auto* doubleFx = static_cast<BattleDoubleEffect*>(manager->GetEffect(2));
    ASSERT_EQ(doubleFx->BlockEffects().size(), 2u);
    EXPECT_EQ(doubleFx->BlockEffects()[1]->GoRoot()->name, "Block1");
    EXPECT_FLOAT_EQ(doubleFx->BlockEffects()[1]->Block()->rectTransform()->anchoredPosition.x, 3 * 0.25f * 720.0f);

    // Moves are given as fractions of the canvas height: 0.5 × 1280 = 640 and 0.25 × 1280 = 320.
    // Ids 99 and -1 are mixed in to show that a bad id does not stop the good ones from being
    // applied.
    manager->SetMove({{0, 0.5f}, {1, 0.25f}, {99, 0.1f}, {-1, 0.1f}});
    EXPECT_FLOAT_EQ(manager->GetEffect(0)->GoRoot()->rectTransform()->anchoredPosition.y, 640.0f);
    EXPECT_FLOAT_EQ(hold->anchoredPosition.y, 320.0f);
    // Ids outside the list are ignored by every operation.
    manager->SetNodeDisplay(42);
    // Nothing is asserted after these calls; returning without a crash or an exception is the
    // check.
    manager->SetPressDownEffect(-3, Press(TouchJudgeQuality::Perfect));
}

// Perfect and Great hide the tile's skin at once, while Good and NotBad leave it shown with its
// sprite animation running. The flash is chosen separately: PressPerfect for Perfect, PressNormal
// for the other three.
TEST_F(EffectsTest, TapFeedbackFollowsTheQuality) {
    struct Case {
        TouchJudgeQuality quality;
        bool bgShown, animPlaying, perfect, normal;
    } cases[] = {
        {TouchJudgeQuality::Perfect, false, false, true, false},
        {TouchJudgeQuality::Great, false, false, false, true},
        {TouchJudgeQuality::Good, true, true, false, true},
        {TouchJudgeQuality::NotBad, true, true, false, true},
    };
    // Init runs again on the same manager for each quality, so the effect is fetched anew each
    // time and the pool counts at the end of a pass must be back at zero.
    for (const Case& c : cases) {
        auto chart = Chart({{{PlayNodeType::Single, {{1, 0, 1}}}}});
        manager->Init(*chart);
        manager->SetNodeDisplay(0);
        auto* fx = static_cast<BattleSingleEffect*>(manager->GetEffect(0));
        ASSERT_TRUE(fx->Background() && fx->EffectRoot());
        EXPECT_EQ(fx->Background()->parent(), fx->Block());
        EXPECT_FALSE(fx->PressPerfect()->activeSelf());
        EXPECT_FALSE(fx->PressNormal()->activeSelf());
        manager->SetPressDownEffect(0, Press(c.quality));
        SCOPED_TRACE(static_cast<int>(c.quality));
        EXPECT_EQ(fx->Background()->activeSelf(), c.bgShown);
        EXPECT_EQ(fx->SpriteAnim()->isPlay, c.animPlaying);
        EXPECT_EQ(fx->PressPerfect()->activeSelf(), c.perfect);
        EXPECT_EQ(fx->PressNormal()->activeSelf(), c.normal);
        // The flash stands where the skin is (the middle of the lane-1 block).
        const engine::Vector3 at = fx->EffectRoot()->transform().position();
        // Compared by world position, because an anchored position depends on the parent and would
        // not show whether the two really coincide.
        const engine::Vector3 skin = fx->Background()->transform().position();
        EXPECT_NEAR(at.x, skin.x, 0.01f);
        EXPECT_NEAR(at.y, skin.y, 0.01f);
        // Leaving the screen hands back both the skin and the flash. The effect must also drop its
        // own pointer, or it would go on changing a skin that another tile may have borrowed.
        manager->SetNodeDisappear(0);
        EXPECT_EQ(fx->Background(), nullptr);
        EXPECT_EQ(manager->NodeBGManager().pool()->CountSpawned("SingleBG"), 0);
        EXPECT_EQ(manager->NodeEffectManager().pool()->CountSpawned("SingleEffect"), 0);
    }
}

TEST_F(EffectsTest, StartTileShowsItsCaptionUntilPressed) {
    // The start tile lies before division 0, so its beat is negative.
    auto chart = Chart({{{PlayNodeType::Start, {{1, -3.2f, 1}}}}});
    manager->Init(*chart);
    manager->SetNodeDisplay(0);
    auto* fx = static_cast<BattleStartEffect*>(manager->GetEffect(0));
    ASSERT_TRUE(fx->StartTxt());
    EXPECT_EQ(fx->StartTxt()->text(), "Start");
    EXPECT_TRUE(fx->StartTxt()->gameObject()->activeInHierarchy());
    manager->SetPressDownEffect(0, Press(TouchJudgeQuality::Perfect));
    // Looks at the caption's own flag, so hiding some parent instead would not pass.
    EXPECT_FALSE(fx->StartTxt()->gameObject()->activeSelf());
}

TEST_F(EffectsTest, DoubleTileAnswersOnlyOnTheHitBlock) {
    auto chart = Chart({{{PlayNodeType::Double, {{0, 0, 1}, {2, 0, 1}}}}});
    manager->Init(*chart);
    manager->SetNodeDisplay(0);
    auto* fx = static_cast<BattleDoubleEffect*>(manager->GetEffect(0));
    BattleSingleEffect& first = *fx->BlockEffects()[0];
    BattleSingleEffect& second = *fx->BlockEffects()[1];
    // A hit index of -1 must leave both blocks unpressed and shown, even though the judgement
    // itself is a good one.
    manager->SetPressDownEffect(0, Press(TouchJudgeQuality::Great, 0.0f, -1));
    EXPECT_TRUE(first.Background()->activeSelf());
    EXPECT_TRUE(second.Background()->activeSelf());
    EXPECT_FALSE(fx->Pressed(0) || fx->Pressed(1));
    manager->SetPressDownEffect(0, Press(TouchJudgeQuality::Great, 0.0f, 1));
    EXPECT_TRUE(first.Background()->activeSelf());
    EXPECT_FALSE(first.PressNormal()->activeSelf());
    EXPECT_FALSE(second.Background()->activeSelf());
    EXPECT_TRUE(second.PressNormal()->activeSelf());
    EXPECT_TRUE(fx->Pressed(1));
    // Reset(false) clears the pressed flags, so the same tile can be pressed again on the next
    // run.
    manager->Reset(false);
    EXPECT_FALSE(fx->Pressed(1));
}

TEST_F(EffectsTest, HoldClimbsFinishesNearTheEndAndFadesWhenLetGo) {
    // The first hold spans divisions 2 to 5 and is carried to its end; the second spans 6 to 9 and
    // is let go early.
    auto chart = Chart({{{PlayNodeType::Long, {{1, 2, 3}}}, {PlayNodeType::Long, {{3, 6, 3}}}}});
    manager->Init(*chart);
    manager->SetNodeDisplay(0);
    manager->SetNodeDisplay(1);
    auto* held = static_cast<BattleLongEffect*>(manager->GetEffect(0));
    ASSERT_TRUE(held->BgHead() && held->BgBody() && held->PressEffect() && held->PressEruption());
    const float u = 320.0f;
    // Untouched, the head rests half a division up, at 160. The body's sizeDelta.y is the same
    // figure with its sign turned, so the body gives up as much height as the head climbs.
    EXPECT_FLOAT_EQ(held->BgHead()->rectTransform()->anchoredPosition.y, 0.5f * u);
    EXPECT_FLOAT_EQ(held->BgBody()->rectTransform()->sizeDelta.y, -0.5f * u);
    EXPECT_FALSE(held->PressEffect()->activeSelf());

    // The head goes to where the touch is, measured from the hold's start: 2.25 − 2 = 0.25
    // division, or 80 units. That is below its resting place, so an early press moves it down.
    manager->SetPressDownEffect(0, Press(TouchJudgeQuality::Perfect, 2.25f));
    EXPECT_FLOAT_EQ(held->BgHead()->rectTransform()->anchoredPosition.y, 0.25f * u);
    EXPECT_TRUE(held->PressEffect()->activeSelf());
    EXPECT_TRUE(held->PressEruption()->isPlaying());
    EXPECT_TRUE(held->PressWave()->isPlay);
    // 4.0 − 2 = 2 divisions, so the head stands at 640.
    manager->SetPressEffect(0, Press(TouchJudgeQuality::Perfect, 4.0f));
    EXPECT_FLOAT_EQ(held->BgHead()->rectTransform()->anchoredPosition.y, 2.0f * u);
    EXPECT_FLOAT_EQ(held->BgBody()->rectTransform()->sizeDelta.y, -2.0f * u);
    EXPECT_FALSE(held->IsFinish());
    // Within half a division of the end (2 + 3 − 0.5 = 4.5) the hold is over.
    manager->SetPressEffect(0, Press(TouchJudgeQuality::Perfect, 4.5f));
    EXPECT_TRUE(held->IsFinish());
    EXPECT_FALSE(held->BgRoot()->activeSelf());
    EXPECT_TRUE(held->PressOver()->activeSelf());
    EXPECT_FALSE(held->PressWave()->isPlay);
    // Emission is what has to stop; whether particles already released are still showing is not
    // checked.
    EXPECT_FALSE(held->PressEruption()->isEmitting());
    // Followed, this touch would put the head at 2.8 × 320 = 896. It stays at 640, where the 4.0
    // touch left it, since the finishing touch at 4.5 did not move it either.
    manager->SetPressEffect(0, Press(TouchJudgeQuality::Perfect, 4.8f));
    EXPECT_FLOAT_EQ(held->BgHead()->rectTransform()->anchoredPosition.y, 2.0f * u) << "later holds are ignored";
    manager->SetPressUpEffect(0, Press(TouchJudgeQuality::Perfect, 4.9f));
    EXPECT_TRUE(held->BlockFadeOutAnims().empty()) << "a finished hold does not fade";

    auto* dropped = static_cast<BattleLongEffect*>(manager->GetEffect(1));
    // This hold would finish at 6 + 3 − 0.5 = 8.5, so a forced release just after 6.1 finds it
    // unfinished and starts the fade.
    manager->SetPressDownEffect(1, Press(TouchJudgeQuality::Good, 6.1f));
    manager->SetForceUpEffect(1);
    ASSERT_FALSE(dropped->BlockFadeOutAnims().empty());
    // Enough frames for the fade to settle. It stops at 0.3, leaving a dropped hold dimmed but
    // visible.
    Frames(12);
    std::vector<engine::Image*> images;
    dropped->Block()->GetComponentsInChildren<engine::Image>(images, true);
    ASSERT_FALSE(images.empty());
    for (engine::Image* image : images) EXPECT_NEAR(image->alpha(), 0.3f, 1e-4f);
    // Going off screen gives the skin back whole, so the next hold that borrows it is not faded.
    engine::GameObject* skin = dropped->BgRoot();
    // The skin was fetched before this call, so the checks below examine the returned object
    // itself and not whatever the effect holds afterwards.
    manager->SetNodeDisappear(1);
    std::vector<engine::Image*> returned;
    skin->GetComponentsInChildren<engine::Image>(returned, true);
    for (engine::Image* image : returned) EXPECT_FLOAT_EQ(image->alpha(), 1.0f);
    // Full alpha alone is not enough: a fade tween left on the skin could dim it again under its
    // next borrower.
    EXPECT_EQ(skin->GetComponentInChildren<AlphaTween>(true), nullptr);
}

// Blink tweens are kept in a list by position. A smaller miss reuses the first ones with new
// targets and disables the surplus, without shrinking the list.
TEST_F(EffectsTest, MissBlinkTweensAreReusedAndTrimmed) {
    auto chart = Chart({{{PlayNodeType::Double, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}}, {PlayNodeType::Double, {{0, 2, 1}, {3, 2, 1}}}}});
    manager->Init(*chart);
    manager->SetMissEffect(0, {0, 1, 2});
    ASSERT_EQ(manager->MissEffects().size(), 3u);
    ActiveLoopTween* third = manager->MissEffects()[2].get();
    manager->SetMissEffect(1, {0, 1});
    ASSERT_EQ(manager->MissEffects().size(), 3u);
    EXPECT_TRUE(manager->MissEffects()[0]->enabled());
    EXPECT_TRUE(manager->MissEffects()[1]->enabled());
    EXPECT_FALSE(third->enabled());
    auto* second = static_cast<BattleDoubleEffect*>(manager->GetEffect(1));
    EXPECT_EQ(manager->MissEffects()[1]->target.get(), second->BlockEffects()[1]->GoRoot());
    // The tweens sit on the canvas, not on the blocks they blink, so hiding a block does not
    // switch off the object that carries its tween.
    EXPECT_EQ(manager->MissEffects()[0]->gameObject(), canvas);

    manager->OpenMissEffect(0.125f);
    EXPECT_TRUE(manager->MissEffects()[0]->isPlay);
    EXPECT_FLOAT_EQ(manager->MissEffects()[0]->duration, 0.125f);
    // Opening starts the enabled tweens alone; the surplus one still points at an earlier tile and
    // must not blink it.
    EXPECT_FALSE(third->isPlay);
    // Over one cycle the missed block is hidden for the second half.
    engine::GameObject* block = second->BlockEffects()[1]->GoRoot();
    bool hidden = false;
    // Checked after every frame and remembered, so the test does not depend on which frame hides
    // the block.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        hidden = hidden || !block->activeSelf();
    }
    EXPECT_TRUE(hidden);
    manager->CloseMissEffect();
    EXPECT_FALSE(manager->MissEffects()[0]->isPlay);
    // Closing has to show the block again wherever the blink was, or a tile caught in its hidden
    // half would stay invisible.
    EXPECT_TRUE(block->activeSelf());
}

TEST_F(EffectsTest, ErrorMarkerIsPlacedBlinkedAndDetached) {
    auto chart = Chart({{{PlayNodeType::Single, {{0, 0, 1}}}, {PlayNodeType::Single, {{1, 1, 1}}}}});
    manager->Init(*chart);
    try {
        // There is nothing to blink until SetErrorEffectTrans has placed a marker, so this order
        // of calls throws. The message is compared exactly.
        manager->OpenErrorEffect(0.125f);
        ADD_FAILURE() << "opened without a marker";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "调用OpenError前需先调用SetTrans！");
    }
    manager->SetErrorEffectTrans(1, 3, 1.5f);
    engine::GameObject* marker = manager->ErrorObject();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->parent(), manager->GetEffect(1)->GoRoot());
    // The marker is placed inside the tile's own object, so it travels with the tile: lane 3 gives
    // x = 540, while y and the extra height are both 0.
    EXPECT_FLOAT_EQ(marker->rectTransform()->anchoredPosition.x, 3 * 0.25f * 720.0f);
    EXPECT_FLOAT_EQ(marker->rectTransform()->anchoredPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(marker->rectTransform()->sizeDelta.y, 0.0f);
    manager->OpenErrorEffect(0.125f);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_TRUE(manager->ErrorEffect()->isPlay);
    EXPECT_EQ(manager->ErrorEffect()->gameObject(), canvas);
    manager->CloseErrorEffect();
    EXPECT_FALSE(manager->ErrorEffect()->isPlay);
    EXPECT_FALSE(marker->activeSelf());
    // Detached as well as hidden, so the marker does not depend on the tile it last marked and can
    // be put under another.
    EXPECT_EQ(marker->parent(), nullptr);
    // The marker is made once and moved after that.
    manager->SetErrorEffectTrans(0, 0, 0.5f);
    EXPECT_EQ(manager->ErrorObject(), marker);
    EXPECT_EQ(marker->parent(), manager->GetEffect(0)->GoRoot());
}

TEST_F(EffectsTest, ResetDropsTheStartTileSoIdsFollowTheRunController) {
    auto chart = Chart({{{PlayNodeType::Start, {{1, -3.2f, 1}}}, {PlayNodeType::Single, {{0, 0, 1}}}, {PlayNodeType::Long, {{2, 1, 2}}}}});
    manager->Init(*chart);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<engine::GameObject> startObject(manager->GetEffect(0)->GoRoot());
    auto* hold = static_cast<BattleLongEffect*>(manager->GetEffect(2));
    manager->SetNodeDisplay(2);
    manager->SetPressDownEffect(2, Press(TouchJudgeQuality::Perfect, 1.0f));
    // The second hold tile spans 1 to 3, so 2.6 is past its finishing point of 2.5.
    manager->SetPressEffect(2, Press(TouchJudgeQuality::Perfect, 2.6f));
    ASSERT_TRUE(hold->IsFinish());
    // A wrong touch on the start tile left the marker under it when the run looped.
    manager->SetErrorEffectTrans(0, 2, -3.0f);
    ActiveLoopTween* blink = manager->ErrorEffect();
    // Reset(true) removes the start tile, and the others move down one: the single from id 1 to 0,
    // the hold from 2 to 1. The effects are kept, not rebuilt, so the single is still named
    // Single_0_1 after its old place.
    manager->Reset(true);
    ASSERT_EQ(manager->EffectCount(), 2);
    EXPECT_EQ(manager->GetEffect(0)->GoRoot()->name, "Single_0_1");
    EXPECT_EQ(manager->GetEffect(1), hold);
    for (int32_t id = 0; id < 2; ++id) EXPECT_EQ(manager->GetEffect(id)->Id, id) << "ids are places in the list again";
    // The finished flag is cleared too; otherwise the hold would ignore touches on the next loop.
    EXPECT_FALSE(hold->IsFinish());
    // A frame is run first, so the check also holds when destruction is put off to the end of a
    // frame.
    Frames(1);
    EXPECT_FALSE(startObject) << "the start tile's object goes with it";
    // The marker was a child of the start tile and went with it, so the manager must report none
    // instead of a dead object.
    EXPECT_EQ(manager->ErrorObject(), nullptr);
    manager->SetErrorEffectTrans(1, 0, 1.5f);
    ASSERT_TRUE(manager->ErrorObject()) << "a new marker is made";
    EXPECT_EQ(manager->ErrorEffect(), blink) << "and the same blink follows it";
    // The blink lives on the canvas and so outlasts the marker, but it has to be pointed at the
    // new one.
    EXPECT_EQ(blink->target.get(), manager->ErrorObject());
    // Without the flag nothing is dropped, so the single now in first place stays.
    manager->Reset(false);
    EXPECT_EQ(manager->EffectCount(), 2);
}

}  // namespace
}  // namespace game
