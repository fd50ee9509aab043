// Whole battles on the game's services: charts the event tracks cannot give (accompaniment tiles from
// a chart loader standing in for the event-track loader, played by auto play and by touches; a song
// whose event track is empty, which holds nothing but the start tile), and the quality step a slow
// battle stores for later sessions.
#include <gtest/gtest.h>

#include "battle/BattleCmdFactory.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleMainController.h"
#include "battle/BattlePreloader.h"
#include "battle/BattleStandIns.h"
#include "battle_view/BattleAccompanyEffect.h"
#include "battle_view/BattleAccompanyNode.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/BattleScene.h"
#include "engine/core/FindObject.h"
#include "engine/core/Log.h"
#include "engine/system/Preferences.h"
#include "battle_view/QualitySetter.h"
#include "song_fixture.h"
#include "tables/TableMgr.h"
#include "view_fixture.h"

namespace game {
namespace {

// Hands out a fixed chart as if the song's event track had made it.
class FixedChartLoader : public IBattleConfigLoader {
public:
    FixedChartLoader(IBattleRandom& random, std::shared_ptr<VexaBattleData> chart)
        : IBattleConfigLoader(random), chart(std::move(chart)) {}
    bool IsLoaded() const override { return loaded; }
    void Load() override { loaded = true; }
    std::shared_ptr<VexaBattleData> GetBattleData() override { return chart; }
    void Dispose() override {}

private:
    std::shared_ptr<VexaBattleData> chart;
    bool loaded = false;
};

struct Block {
    int32_t lane;
    float start, length;
};

// 120 bpm, one beat per division (0.5 s), 44100 Hz: a tap, an accompaniment tile (a hold in lane 0
// over 4..10 with a tap in lane 2 at 5, a hold of 1.5 in lane 3 at 7 and a tap in lane 2 at 9), a tap.
std::shared_ptr<VexaBattleData> AccompanyChart() {
    auto data = std::make_shared<VexaBattleData>();
    data->sampleRate = 44100;
    data->samplePerBeat = 22050.0f;
    data->strichBeat = 4;
    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->bpm = 120.0f;
    phase->baseBeat = 1.0f;
    auto add = [&](PlayNodeType type, std::vector<Block> blocks) {
        auto node = std::make_unique<VexaPlayNodeData>();
        node->type = type;
        for (const Block& b : blocks) node->blocks.push_back({b.lane, b.start, b.length});
        phase->AddNode(std::move(node));
    };
    add(PlayNodeType::Single, {{1, 2, 1}});
    add(PlayNodeType::Accompany, {{0, 4, 6}, {2, 5, 1}, {3, 7, 1.5f}, {2, 9, 1}});
    add(PlayNodeType::Single, {{3, 12, 1}});
    data->phases.push_back(std::move(phase));
    return data;
}

class BattleChartTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        tables = std::make_unique<TableMgr>(std::filesystem::path(TILES_SOURCE_DIR) / "content");
        ASSERT_TRUE(tables->LoadTables(tables->CollectTables()));
    }
    void TearDown() override {
        if (BattlePreloader* p = BattlePreloader::Instance()) p->makeConfigLoader = nullptr;
        QualitySetter::level = -1;
        BResources::Reset();
        ViewTest::TearDown();
        tables.reset();
    }
    // Builds the battle scene on a song of `reps` generated passages; with a chart, the song's
    // chart is that one instead of the event track's.
    BattleMainController* Build(int reps, std::function<std::shared_ptr<VexaBattleData>()> chart = nullptr) {
        BResources::resLoader = std::make_shared<viewtest::GeneratedSongs>(reps);
        BuildBattleScene(*engine::Scene::Active(), &windows);
        if (chart) {
            BattlePreloader::Instance()->makeConfigLoader = [chart](std::shared_ptr<const MusicTimingData>, const std::string&,
                                                                    float, IBattleRandom& random) {
                return std::make_unique<FixedChartLoader>(random, chart());
            };
        }
        return engine::FindObjectOfType<BattleMainController>();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (done()) return true;
        }
        return false;
    }
    static engine::Vector2 Pixel(int32_t lane, float y) { return {(static_cast<float>(lane) * 0.25f + 0.125f) * 720.0f, y * 1280.0f}; }
    // Presses the start tile (lane 1, on the judge line) and waits for the music.
    bool PressStart(BattleMainController& battle) {
        if (!RunUntil([&] { return battle.state == BattleState::Prepare; }, 20)) return false;
        backend->TouchDown(1, Pixel(1, 0.2f));
        Frames(1);
        backend->TouchUp(1);
        return RunUntil([&] { return battle.state == BattleState::Run; }, 200);
    }
    void EndSlowBattle() {
        BattleMainController* battle = Build(1);
        ASSERT_TRUE(battle);
        ASSERT_TRUE(RunUntil([&] { return battle->state == BattleState::Prepare; }, 20));
        battle->totalFrame = 100;
        battle->frameClock = 2.5f;
        battle->SwitchState(BattleState::Die);
        Frames(1);
        BattleCmdManager& queue = *battle->CMDManager();
        queue.AddCmd(queue.Factory().CreateEndCmd({}, 0.0f, BattleCmdLevel::Normal));
        Frames(1);
        ASSERT_EQ(battle->state, BattleState::End);
    }
    static bool Failed(BattleState s) { return s == BattleState::Error || s == BattleState::Miss || s == BattleState::Die; }

    std::unique_ptr<TableMgr> tables;
    BattleStandInWindows windows;
};

TEST_F(BattleChartTest, AccompanimentTilesPlayThroughOnAutoPlay) {
    BattleMainController* battle = Build(1, AccompanyChart);
    ASSERT_TRUE(battle);
    battle->isAuto = true;
    ASSERT_TRUE(PressStart(*battle)) << static_cast<int>(battle->state);
    BattleRunController& run = *battle->RunController();
    ASSERT_EQ(run.NodeCount(), 4);
    auto* node = dynamic_cast<BattleAccompanyNode*>(run.GetNode(2));
    ASSERT_TRUE(node) << "the timeline builds accompaniment tiles";
    auto* effects = dynamic_cast<BattleEffectManager*>(battle->EffectManager());
    ASSERT_TRUE(effects);
    EXPECT_TRUE(dynamic_cast<BattleAccompanyEffect*>(effects->GetEffect(2)));
    int32_t completedAt = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (completedAt < 0 && run.GetHeadNodeIndex() > 2) completedAt = run.GetHeadNodeIndex();
            return battle->state == BattleState::EndToStart || Failed(battle->state);
        },
        3000))
        << static_cast<int>(battle->state);
    EXPECT_EQ(battle->state, BattleState::EndToStart);
    EXPECT_EQ(completedAt, 3) << "the head moved past the accompaniment tile once it was complete";
    EXPECT_TRUE(node->CheckComplete());
    EXPECT_GT(node->GetDegreeOfComplete(), 0.9f) << "holds count as done half a division before their end";
}

TEST_F(BattleChartTest, AccompanimentTilesPlayThroughWithTouches) {
    BattleMainController* battle = Build(1, AccompanyChart);
    ASSERT_TRUE(battle);
    ASSERT_TRUE(PressStart(*battle)) << static_cast<int>(battle->state);
    BattleRunController& run = *battle->RunController();
    auto* node = dynamic_cast<BattleAccompanyNode*>(run.GetNode(2));
    ASSERT_TRUE(node);
    // Each finger goes down when the judge line reaches its block and up at its release position.
    struct Press {
        int finger;
        int32_t lane;
        float down, up;
        bool isDown = false, isUp = false;
    };
    std::vector<Press> presses{{2, 1, 2, 2.3f}, {3, 0, 4, 9.9f}, {4, 2, 5, 5.3f}, {5, 3, 7, 8.5f}, {6, 2, 9, 9.3f}, {7, 3, 12, 12.3f}};
    const float judgeY = run.JudgeLineOffset() / run.displayLength;
    bool failed = false;
    for (int frame = 0; frame < 3000 && battle->state != BattleState::EndToStart; ++frame) {
        const float judge = run.headLineBeatDiv + run.JudgeLineOffset();
        for (Press& p : presses) {
            if (!p.isDown && judge >= p.down) {
                backend->TouchDown(p.finger, Pixel(p.lane, judgeY));
                p.isDown = true;
            } else if (p.isDown && !p.isUp && judge >= p.up) {
                backend->TouchUp(p.finger);
                p.isUp = true;
            }
        }
        Frames(1);
        failed = failed || Failed(battle->state);
    }
    EXPECT_FALSE(failed) << "no error and no miss";
    EXPECT_EQ(battle->state, BattleState::EndToStart);
    for (const Press& p : presses) EXPECT_TRUE(p.isUp) << p.finger;
    EXPECT_TRUE(node->CheckComplete());
    EXPECT_GT(node->GetDegreeOfComplete(), 0.95f) << "the main hold was let go just before its end";
}

// A song whose event track holds only its lead event: the chart is the start tile alone. The pass
// ends when that tile has gone, and the next pass, with the start tile removed, has no tiles at all.
TEST_F(BattleChartTest, StartTileAloneStopsWithAnEmptyPhase) {
    BattleMainController* battle = Build(0);
    ASSERT_TRUE(battle);
    engine::LogCapture cap;
    ASSERT_TRUE(RunUntil([&] { return battle->state == BattleState::Prepare; }, 20));
    ASSERT_EQ(battle->RunController()->NodeCount(), 1);
    backend->TouchDown(1, Pixel(1, 0.2f));
    Frames(1);
    backend->TouchUp(1);
    EXPECT_TRUE(RunUntil([&] { return cap.Contains(engine::LogLevel::Error, "阶段节点为空:0"); }, 600))
        << "state " << static_cast<int>(battle->state);
    EXPECT_EQ(battle->loopCount, 1);
}

// Plays a battle whose run averaged 40 frames a second (two steps less detail for later battles) to
// its end, with "GameQuality" stored as 2 by an earlier session.
TEST_F(BattleChartTest, SlowBattleRaisesTheStepTheSessionStartedWith) {
    engine::Preferences::SetInt("GameQuality", 2);
    QualitySetter::LoadStoredLevel();  // what the launch does
    EXPECT_EQ(QualitySetter::level, 2);
    EndSlowBattle();
    EXPECT_EQ(QualitySetter::level, 4);
    EXPECT_EQ(engine::Preferences::GetInt("GameQuality", -1), 4);
}

TEST_F(BattleChartTest, ASessionNeverLowersTheStoredStep) {
    engine::Preferences::SetInt("GameQuality", 2);
    EndSlowBattle();  // the step of this session started at -1
    EXPECT_EQ(QualitySetter::level, 1);
    EXPECT_EQ(engine::Preferences::GetInt("GameQuality", -1), 2);
}

}  // namespace
}  // namespace game
