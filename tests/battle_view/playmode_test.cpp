// The normal play mode on a headless battle: the start tile, the windows it opens, pause, medal
// publishing and the reported and stored result.
#include <gtest/gtest.h>

#include <any>

#include "app/DataMonitorCenter.h"
#include "battle/BattleCmdFactory.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/BattleStandIns.h"
#include "battle_view/BattlePlayMode_Normal.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "ui/windows/BattleEndUI.h"

namespace game {
namespace {

// Windows and records in one list, in the order they were asked for.
class Recorder : public IBattleModeWindows, public IBattleModeRecords {
public:
    // A pointer any_cast yields null for another type instead of throwing, so the payload picks
    // the format: an int gives "open BattleStartUI 1", end data adds id, score and medal, and
    // anything else leaves the bare name.
    void Open(const std::string& name, const UIParam& arg) override {
        std::string line = "open " + name;
        if (const int* id = std::any_cast<int>(&arg)) line += " " + std::to_string(*id);
        if (const auto* end = std::any_cast<BattleEndUI::InputData>(&arg))
            line += " " + std::to_string(end->id) + " " + std::to_string(end->score) + " " + std::to_string(end->medal);
        log.push_back(line);
    }
    void Close(const std::string& name) override { log.push_back("close " + name); }
    void Report_EventLevelStart(int level) override { log.push_back("level start " + std::to_string(level)); }
    void Report_EventLevelFinish(int level, int star, int revive, int crown) override {
        log.push_back("level finish " + std::to_string(level) + " " + std::to_string(star) + " " + std::to_string(revive) + " " +
                      std::to_string(crown));
    }
    void FinishStage(bool win, int score, int stars) override {
        log.push_back(std::string("stage ") + (win ? "win " : "lose ") + std::to_string(score) + " " + std::to_string(stars));
    }
    std::vector<std::string> log;
};

class NormalModeServices : public BattleStandInServices {
public:
    // One recorder serves as both windows and records, so their calls interleave in a single log
    // and a test can check the order across the two.
    std::unique_ptr<BattlePlayMode> CreatePlayMode(BattleMainController& controller) override {
        auto made = std::make_unique<BattlePlayMode_Normal>(controller, &recorder, &recorder);
        mode = made.get();
        return made;
    }
    Recorder recorder;
    // Borrowed, not owned: null until CreatePlayMode has run, and valid only while the owner of
    // the returned mode keeps it alive.
    BattlePlayMode_Normal* mode = nullptr;
};

// Singles one division apart in alternating lanes, at 120 bpm (one division is 0.5 s).
std::shared_ptr<VexaBattleData> Singles(int count, bool withStart) {
    auto data = std::make_shared<VexaBattleData>();
    data->sampleRate = 44100;
    data->samplePerBeat = 22050;
    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->bpm = 120;
    phase->baseBeat = 1;
    if (withStart) {
        auto start = std::make_unique<VexaPlayNodeData>();
        start->type = PlayNodeType::Start;
        // Lane 3 at -9 differs from the lane 1 at -3.2 that the first test expects, so a leftover
        // chart start tile cannot pass for the mode's own.
        start->blocks = {{3, -9.0f, 1.0f}};
        phase->AddNode(std::move(start));
    }
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<VexaPlayNodeData>();
        node->type = PlayNodeType::Single;
        // With six tiles the starts are 1 to 6 in lanes 0, 1, 2, 3, 0, 1; the last one ends at
        // division 7, 3.5 s in.
        node->blocks = {{i % 4, static_cast<float>(i + 1), 1.0f}};
        phase->AddNode(std::move(node));
    }
    data->phases.push_back(std::move(phase));
    return data;
}

class PlayModeTest : public ::testing::Test {
protected:
    void Build(int tiles, bool withStart, bool isAuto) {
        auto made = std::make_unique<engine::HeadlessBackend>(1.0 / 58.0);
        backend = made.get();
        eng = std::make_unique<engine::Engine>(std::move(made));
        services = std::make_shared<NormalModeServices>();
        // Captured by value because the call may come after Build has returned. Each call builds a
        // fresh chart, so edits to one do not carry over.
        services->preloader.chartSource = [tiles, withStart](int32_t) { return Singles(tiles, withStart); };
        engine::GameObject* song = engine::GameObject::Create("Music");
        auto* music = song->AddComponent<engine::AudioSource>();
        // The clip lasts tiles + 4 divisions: six tiles give 44100 * 10 / 2 = 220500 samples, or 5
        // s, past the last tile's end at 3.5 s.
        music->SetClip(engine::AudioClip::Create("silence", 44100 * (tiles + 4) / 2, 1, 44100));
        services->preloader.musicSource = music;
        battle = engine::GameObject::Create("BattleMainController")->AddComponent<BattleMainController>();
        battle->isAuto = isAuto;
        battle->SetServices(services);
    }
    // The condition is tested after each frame, so at least one frame runs even when it already
    // holds, and a state entered and left within one frame goes unseen. The frame limit turns a
    // state that never comes into a failure instead of a hang.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->Frame();
            if (done()) return true;
        }
        return false;
    }
    bool RunUntilState(BattleState s, int maxFrames = 3000) {
        return RunUntil([&] { return battle->state == s; }, maxFrames);
    }
    void PressStart() {
        // 270 is the middle of the second quarter of a 720 wide screen, the start tile's lane 1;
        // 0.3 of the 1280 height is 384. Press and release each get a frame of their own.
        backend->TouchDown(1, {270.0f, 0.3f * 1280.0f});
        eng->Frame();
        backend->TouchUp(1);
        eng->Frame();
    }

    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> eng;
    std::shared_ptr<NormalModeServices> services;
    BattleMainController* battle = nullptr;
};

TEST_F(PlayModeTest, OneStartTileInFrontAndTheBattleWindowsInOrder) {
    Build(6, true, false);
    ASSERT_TRUE(RunUntilState(BattleState::Prepare, 10));
    const auto& nodes = services->preloader.GetBattleData()->phases[0]->nodes;
    ASSERT_EQ(nodes.size(), 7u) << "the chart's own start tile was replaced, not joined";
    EXPECT_EQ(nodes[0]->type, PlayNodeType::Start);
    EXPECT_EQ(nodes[0]->indexInPhase, 0);
    ASSERT_EQ(nodes[0]->blocks.size(), 1u);
    EXPECT_EQ(nodes[0]->blocks[0].trackId, 1);
    // This is -3.2, so with a length of 1 the tile ends at -2.2, well in front of the first single
    // at 1.
    EXPECT_FLOAT_EQ(nodes[0]->blocks[0].start, 0.0f - 4.0f + 0.8f);
    EXPECT_FLOAT_EQ(nodes[0]->blocks[0].length, 1.0f);
    for (size_t i = 1; i < nodes.size(); ++i) EXPECT_NE(nodes[i]->type, PlayNodeType::Start);
    EXPECT_EQ(services->recorder.log,
              (std::vector<std::string>{"level start 1", "open BattleStartUI 1", "open BattleUI", "open BattleScoreUI"}));
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("BattleMedal"), 0);
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<float>("BattleProcess"), 0.0f);

    // Waiting for the start press the mode reads input, so the press starts the lead-in.
    PressStart();
    EXPECT_TRUE(RunUntilState(BattleState::Start, 5));
}

TEST_F(PlayModeTest, OnlyARunningBattlePausesAndOnlyAPausedOneResumes) {
    Build(8, false, true);
    ASSERT_TRUE(RunUntilState(BattleState::Prepare, 10));
    BattlePlayMode& mode = *battle->PlayMode();
    mode.OnPause(true, BattleState::Prepare);
    EXPECT_EQ(battle->state, BattleState::Prepare);
    PressStart();
    ASSERT_TRUE(RunUntilState(BattleState::Start, 5));
    mode.OnPause(true, BattleState::Start);
    EXPECT_EQ(battle->state, BattleState::Start);
    ASSERT_TRUE(RunUntilState(BattleState::Run, 400));
    mode.OnPause(false, battle->state);
    EXPECT_EQ(battle->state, BattleState::Run) << "resuming a running battle changes nothing";
    // OnPause changes the state within the call, so no frame is needed before the check. Resuming
    // leads to ReStart, not straight back to Run.
    mode.OnPause(true, battle->state);
    EXPECT_EQ(battle->state, BattleState::Pause);
    mode.OnPause(false, battle->state);
    EXPECT_EQ(battle->state, BattleState::ReStart);
}

TEST_F(PlayModeTest, EscapePausesTheRunWithItsCardUntilTheGlowingTileIsPressed) {
    Build(12, false, true);
    ASSERT_TRUE(RunUntilState(BattleState::Prepare, 10));
    PressStart();
    ASSERT_TRUE(RunUntilState(BattleState::Run, 400));
    eng->Frame();
    services->recorder.log.clear();
    backend->KeyDown(engine::KeyCode::Escape);
    eng->Frame();
    backend->KeyUp(engine::KeyCode::Escape);
    EXPECT_EQ(battle->state, BattleState::ReStart) << "paused, and back at once: the head tile waits";
    EXPECT_EQ(services->recorder.log, std::vector<std::string>{"open PauseUI"});
    // The pause lives in the battle's state alone; the engine itself stays unpaused while the
    // battle waits for the press.
    EXPECT_FALSE(eng->paused);
    // Auto play is on in this test, so thirty unchanged frames show that it does not press the
    // glowing tile by itself.
    for (int i = 0; i < 30; ++i) eng->Frame();
    EXPECT_EQ(battle->state, BattleState::ReStart) << "nothing goes on without the press";

    BattleRunController* run = battle->RunController();
    BattleNodeBase* head = run->GetNode(run->GetHeadNodeIndex());
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->StartFlag) << "the head tile glows as a start tile";
    // The touch aims at the tile's middle: its division becomes a share of the height, scaled to
    // 1280, and the lane centre a share of the width, scaled to 720. Both come from the live node
    // because the head depends on where the run stopped.
    const float y = run->ConvertToNormalizeY((head->Start + head->End) * 0.5f) * 1280.0f;
    const float x = BattleNodeBase::LaneCentre(head->NodeData->blocks.front().trackId) * 720.0f;
    backend->TouchDown(1, {x, y});
    eng->Frame();
    backend->TouchUp(1);
    ASSERT_TRUE(RunUntilState(BattleState::Run, 10));
    eng->Frame();
    EXPECT_EQ(services->recorder.log, (std::vector<std::string>{"open PauseUI", "close PauseUI"}));

    // The application pause from outside (the window lost) holds the run until the game is back.
    eng->RaisePause(true);
    EXPECT_EQ(battle->state, BattleState::Pause);
    // Escape was already back in ReStart after its single frame; here Pause has to survive five
    // frames, until RaisePause(false).
    for (int i = 0; i < 5; ++i) eng->Frame();
    EXPECT_EQ(battle->state, BattleState::Pause);
    eng->RaisePause(false);
    EXPECT_EQ(battle->state, BattleState::ReStart);
    EXPECT_EQ(services->recorder.log.back(), "open PauseUI");
}

TEST_F(PlayModeTest, AFailureAtThreeQuartersReportsTwoStarsAndStoresMedalTwo) {
    Build(16, false, true);
    ASSERT_TRUE(RunUntilState(BattleState::Prepare, 10));
    PressStart();
    // Auto play until three quarters of the chart, then nobody touches: the next tile is missed.
    ASSERT_TRUE(RunUntil([&] { return battle->RunController()->Progress() >= 0.75f; }));
    battle->t_auto = false;
    ASSERT_TRUE(RunUntilState(BattleState::Die));
    EXPECT_EQ(services->mode->Medal(), 2);
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("BattleMedal"), 2);
    services->recorder.log.clear();
    BattleCmdManager& queue = *battle->CMDManager();
    // The end command takes the battle from Die to End. The log was cleared before it, so only the
    // closing calls are compared below.
    queue.AddCmd(queue.Factory().CreateEndCmd({}, 0.0f, BattleCmdLevel::Normal));
    ASSERT_TRUE(RunUntilState(BattleState::End, 5));
    const int32_t score = battle->ScoreCollector()->Score();
    EXPECT_GT(score, 0);
    const std::string result = " 1 " + std::to_string(score) + " 2";
    // The order is part of the check: battle windows close, the finish is reported with 2 stars,
    // no revive and no crown, the result window opens, and the stage is stored last. It counts as
    // a win although the run ended in Die.
    EXPECT_EQ(services->recorder.log,
              (std::vector<std::string>{"close BattleUI", "close BattleScoreUI", "level finish 1 2 0 0", "open BattleEndUI" + result,
                                        "stage win " + std::to_string(score) + " 2"}));
}

TEST(PlayModeMedal, LoopsCarryTheMedalIntoCrowns) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    BattleMainController* battle = engine::GameObject::Create("battle")->AddComponent<BattleMainController>();
    Recorder recorder;
    BattlePlayMode_Normal mode(*battle, &recorder, &recorder);
    VexaBattleData chart;
    mode.OnEndToStartInit(chart, 2);
    EXPECT_EQ(mode.LoopCount(), 2);
    // Without a run controller the progress is not read; the loop count alone gives p = 2: five medals.
    mode.OnCreate(3);
    EXPECT_EQ(mode.Medal(), 5);
    // The report splits the five medals into three stars and two crowns, while the stage record
    // takes the full 5.
    mode.OnEnd();
    EXPECT_EQ(recorder.log.back(), "stage win 0 5");
    // The finish report, the result window and the stage record are the last three entries, which
    // puts the report third from the end.
    EXPECT_EQ(recorder.log[recorder.log.size() - 3], "level finish 0 3 0 2");
}


TEST(PlayModeAthletics, ShowsTheResultButStoresNoSongRecord) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    BattleMainController* battle = engine::GameObject::Create("battle")->AddComponent<BattleMainController>();
    Recorder recorder;
    BattlePlayMode_Athletics mode(*battle, &recorder, &recorder);
    auto chart = Singles(2, false);
    // Singles made no start tile here, so the one found at index 0 was put there by OnInit.
    mode.OnInit(*chart, 4.0f, 0.8f);
    EXPECT_EQ(chart->phases[0]->nodes[0]->type, PlayNodeType::Start);
    mode.OnEnd();
    // The list stops at the result window, where the normal mode adds a stage entry.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"open BattleUI", "open BattleScoreUI", "close BattleUI", "close BattleScoreUI",
                                                      "level finish 0 0 0 0", "open BattleEndUI 0 0 0"}));
}

}  // namespace
}  // namespace game
