// A whole battle built with BuildBattleScene and the game's services on a generated song: the real
// preloader loads it, the effect manager draws its tiles, the default background changes phase with
// progress, and auto play takes it through a full pass into the next, faster one.
#include <gtest/gtest.h>

#include "app/DataMonitorCenter.h"
#include "battle/BattleMainController.h"
#include "battle/BattleStandIns.h"
#include "battle_view/BattleBgManager.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/BattlePlayMode_Normal.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleViewServices.h"
#include "engine/core/FindObject.h"
#include "engine/core/Transform.h"
#include "progress/PlayerDataMgr.h"
#include "song_fixture.h"
#include "tables/TableMgr.h"
#include "view_fixture.h"

namespace game {
namespace {

class BattleSceneTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        tables = std::make_unique<TableMgr>(std::filesystem::path(TILES_SOURCE_DIR) / "content");
        ASSERT_TRUE(tables->LoadTables(tables->CollectTables()));
        songs = std::make_shared<viewtest::GeneratedSongs>(4);
        BResources::resLoader = songs;
    }
    void TearDown() override {
        BResources::Reset();
        ViewTest::TearDown();
        tables.reset();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (done()) return true;
        }
        return false;
    }
    static bool Active(const char* name) {
        engine::GameObject* bg = engine::FindGameObject("BG_Default");
        engine::GameObject* go = bg ? bg->Find(name) : nullptr;
        return go && go->activeSelf();
    }

    std::unique_ptr<TableMgr> tables;
    std::shared_ptr<viewtest::GeneratedSongs> songs;
    BattleStandInWindows windows;
};

TEST_F(BattleSceneTest, AutoPlayGoesThroughAPassOnTheGamesServices) {
    BuildBattleScene(*engine::Scene::Active(), &windows);
    auto* battle = engine::FindObjectOfType<BattleMainController>();
    ASSERT_TRUE(battle);
    battle->isAuto = true;
    ASSERT_TRUE(RunUntil([&] { return battle->state == BattleState::Prepare; }, 10)) << static_cast<int>(battle->state);

    // Chart, tiles and lanes are in place and the start tile waits on the judge line.
    auto* effects = dynamic_cast<BattleEffectManager*>(battle->EffectManager());
    ASSERT_TRUE(effects);
    BattleRunController& run = *battle->RunController();
    ASSERT_GT(run.NodeCount(), 40);
    EXPECT_EQ(effects->EffectCount(), run.NodeCount());
    EXPECT_EQ(run.GetNode(0)->Type(), PlayNodeType::Start);
    const int32_t tiles = run.NodeCount();
    engine::GameObject* canvas = engine::FindGameObject("CanvasBattle");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(effects->NodeParent(), &canvas->transform());
    EXPECT_FLOAT_EQ(canvas->Find("Tracks")->rectTransform()->anchoredPosition.y, (0.8f + 0.5f) / 4.0f * 1280.0f);
    ASSERT_TRUE(dynamic_cast<BattleBgManager*>(battle->BgManager())->Background());
    EXPECT_TRUE(battle->Preloader()->GetMusicSource());

    backend->TouchDown(1, {270.0f, 0.3f * 1280.0f});
    Frames(1);
    backend->TouchUp(1);
    ASSERT_TRUE(RunUntil([&] { return battle->state == BattleState::Run; }, 200));
    // Once the battle has started the masks darken the background, phase 0 lifts none.
    EXPECT_TRUE(RunUntil([&] { return Active("Mask0") && Active("Mask1") && Active("Mask2"); }, 200));
    EXPECT_FALSE(Active("Aurora"));

    ASSERT_TRUE(RunUntil([&] { return battle->state == BattleState::EndToStart; }, 6000)) << static_cast<int>(battle->state);
    EXPECT_EQ(battle->ReliveCounter(), 0);
    BattleScoreCollector* score = battle->ScoreCollector();
    ASSERT_TRUE(score);
    EXPECT_GE(score->Score(), run.NodeCount() - 1);
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("BattleMedal"), 3);
    EXPECT_EQ(battle->phase, 2);
    // Every decoration went back to its pool as its tile left the field.
    for (const char* name : {"SingleBG", "DoubleBG", "LongBG"}) EXPECT_EQ(effects->NodeBGManager().pool()->CountSpawned(name), 0) << name;
    for (const char* name : {"SingleEffect", "LongEffect"}) EXPECT_EQ(effects->NodeEffectManager().pool()->CountSpawned(name), 0) << name;

    // Phases 1 and 2 lifted the first two masks and brought in the aurora and the dense stars.
    Frames(120);
    EXPECT_FALSE(Active("Mask0"));
    EXPECT_FALSE(Active("Mask1"));
    EXPECT_TRUE(Active("Mask2"));
    EXPECT_TRUE(Active("Aurora"));
    EXPECT_TRUE(Active("StarsDense"));
    // The next pass runs without the start tile, 1.2 times faster.
    ASSERT_TRUE(RunUntil([&] { return battle->state == BattleState::Run; }, 400));
    EXPECT_FLOAT_EQ(battle->playSpeed, 1.2f);
    EXPECT_EQ(effects->EffectCount(), tiles - 1);
    EXPECT_EQ(run.NodeCount(), tiles - 1);
    EXPECT_NE(run.GetNode(0)->Type(), PlayNodeType::Start);
    ASSERT_TRUE(RunUntil([&] { return effects->NodeBGManager().pool()->CountSpawned("SingleBG") > 0; }, 400));
}


TEST_F(BattleSceneTest, ServicesHandOutTheGamesParts) {
    BattleStandInWindows cmdWindows;
    BattleViewServices services(&cmdWindows);
    EXPECT_EQ(services.Windows(), &cmdWindows);
    EXPECT_EQ(services.PlayMusicID(), 1) << "no player data manager: the fallback song";
    {
        PlayerDataMgr player;
        player.PlayMusicID = 4;
        EXPECT_EQ(services.PlayMusicID(), 4);
    }
    // The judge grades with the shipped table, tightest window first.
    const std::vector<ScoreJudgeRow> rows = services.ScoreJudgeRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_FLOAT_EQ(rows[0].threshold, 0.040f);
    EXPECT_LT(services.BatteryLevel(), 0.0f) << "a desktop reports no battery";
    // The controller's quality level is the process-wide step.
    services.QualitySetter()->SetLevel(2);
    EXPECT_EQ(QualitySetter::level, 2);
    QualitySetter::level = -1;
    EXPECT_EQ(services.QualitySetter()->GetLevel(), -1);
    ASSERT_TRUE(services.Preloader());
    EXPECT_FLOAT_EQ(services.Preloader()->GetDisplayLength(), 4.0f);

    auto* battle = engine::GameObject::Create("battle")->AddComponent<BattleMainController>();
    EXPECT_TRUE(dynamic_cast<BattlePlayMode_Normal*>(services.CreatePlayMode(*battle).get()));
    battle->playModeType = BattlePlayModeType::Athletics;
    EXPECT_TRUE(dynamic_cast<BattlePlayMode_Athletics*>(services.CreatePlayMode(*battle).get()));
}

}  // namespace
}  // namespace game
