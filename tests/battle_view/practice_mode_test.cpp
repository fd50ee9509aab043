// The practice mode: where its chart begins, and a headless practice run that cannot fail, plays once
// at its speed from part of the way in, and reports or stores nothing.
#include <gtest/gtest.h>

#include <any>

#include "app/DataMonitorCenter.h"
#include "battle/BattleMainController.h"
#include "battle/BattleRunController.h"
#include "battle/BattleScoreCollector.h"
#include "battle/BattleStandIns.h"
#include "battle_view/BattlePlayMode_Practice.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "ui/windows/BattleEndUI.h"

namespace game {
namespace {

struct Phase {
    float start;
    float baseBeat;
    std::vector<float> tiles;  // single taps of one division
};

std::shared_ptr<VexaBattleData> Chart(const std::vector<Phase>& phases, bool withStart = false) {
    auto data = std::make_shared<VexaBattleData>();
    data->sampleRate = 44100;
    data->samplePerBeat = 22050;  // 120 bpm
    int lane = 0;
    for (const Phase& p : phases) {
        auto phase = std::make_unique<VexaScorePhaseData>();
        phase->index = static_cast<int32_t>(data->phases.size());
        phase->bpm = 120;
        phase->baseBeat = p.baseBeat;
        phase->start = p.start;
        if (withStart && data->phases.empty()) {
            auto start = std::make_unique<VexaPlayNodeData>();
            start->type = PlayNodeType::Start;
            start->blocks = {{1, -3.0f, 1.0f}};
            phase->AddNode(std::move(start));
        }
        for (float at : p.tiles) {
            auto node = std::make_unique<VexaPlayNodeData>();
            node->type = PlayNodeType::Single;
            node->blocks = {{lane++ % 4, at, 1.0f}};
            phase->AddNode(std::move(node));
        }
        data->phases.push_back(std::move(phase));
    }
    return data;
}

std::vector<float> Starts(const VexaBattleData& data) {
    std::vector<float> starts;
    for (const auto& phase : data.phases)
        for (const auto& node : phase->nodes) starts.push_back(node->Start());
    return starts;
}

TEST(PracticeCut, TheChartBeginsAtTheTileNearestTheChosenThird) {
    struct Case {
        const char* what;
        std::vector<Phase> phases;
        int32_t third;
        bool withStart;
        float start;
        int32_t removed;
        double sample;
        std::vector<float> kept;
    };
    const std::vector<Case> cases = {
        {"from the beginning nothing changes", {{0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, 0, false, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // The chart runs from 0 to the last tile's end at 10: a third is at 3.33, two thirds at 6.67.
        {"a third", {{0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, 1, false, 3, 2, 3 * 22050.0, {3, 4, 5, 6, 7, 8, 9}},
        {"two thirds", {{0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, 2, false, 7, 6, 7 * 22050.0, {7, 8, 9}},
        // 7.5 / 3 = 2.5 lies halfway between the tiles at 2 and 3.
        {"a tie goes to the earlier tile", {{0, 1, {1, 2, 3, 6.5f}}}, 1, false, 2, 1, 2 * 22050.0, {2, 3, 6.5f}},
        {"the start tile in front is dropped and not counted", {{0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, 1, true, 3, 2, 3 * 22050.0,
         {3, 4, 5, 6, 7, 8, 9}},
        // Phase two starts at 4 with two beats a division: its stretch to 6 is 2 x 2 beats of 22050.
        {"a phase left empty goes and the song's sample counts each phase's division",
         {{0, 1, {1, 2, 3}}, {4, 2, {5, 6, 7, 8}}},
         2, false, 6, 4, 4 * 22050.0 + 2 * 2 * 22050.0, {6, 7, 8}},
        {"the nearest tile is the first: nothing to cut", {{0, 1, {1, 9}}}, 1, false, 0, 0, 0, {1, 9}},
    };
    for (const Case& c : cases) {
        auto chart = Chart(c.phases, c.withStart);
        const PracticeCut cut = BattlePlayMode_Practice::CutChart(*chart, c.third);
        EXPECT_EQ(cut.start, c.start) << c.what;
        EXPECT_EQ(cut.removed, c.removed) << c.what;
        EXPECT_EQ(cut.startSample, c.sample) << c.what;
        EXPECT_EQ(Starts(*chart), c.kept) << c.what;
        ASSERT_FALSE(chart->phases.empty()) << c.what;
        EXPECT_EQ(chart->phases.front()->start, c.removed > 0 ? c.start : c.phases.front().start) << c.what;
        for (size_t i = 0; i < chart->phases.size(); ++i) {
            EXPECT_EQ(chart->phases[i]->index, static_cast<int32_t>(i)) << c.what;
            for (size_t n = 0; n < chart->phases[i]->nodes.size(); ++n)
                EXPECT_EQ(chart->phases[i]->nodes[n]->indexInPhase, static_cast<int32_t>(n)) << c.what;
        }
    }
    VexaBattleData empty;
    EXPECT_EQ(BattlePlayMode_Practice::CutChart(empty, 2).removed, 0);
}

// Windows and records in one list, in the order they were asked for.
class Recorder : public IBattleModeWindows, public IBattleModeRecords {
public:
    void Open(const std::string& name, const UIParam& arg) override {
        log.push_back("open " + name);
        if (const auto* end = std::any_cast<BattleEndUI::InputData>(&arg)) result = *end;
    }
    void Close(const std::string& name) override { log.push_back("close " + name); }
    void Report_EventLevelStart(int) override { log.push_back("level start"); }
    void Report_EventLevelFinish(int, int, int, int) override { log.push_back("level finish"); }
    void FinishStage(bool, int, int) override { log.push_back("stage"); }
    std::vector<std::string> log;
    std::optional<BattleEndUI::InputData> result;
};

class PracticeServices : public BattleStandInServices {
public:
    std::unique_ptr<BattlePlayMode> CreatePlayMode(BattleMainController& controller) override {
        return std::make_unique<BattlePlayMode_Practice>(controller, &recorder, &recorder, settings);
    }
    std::optional<PracticeSettings> Practice() override { return settings; }
    PracticeSettings settings{0.5f, 1};
    Recorder recorder;
};

TEST(PracticeRun, NobodyPressesYetTheRunPlaysToTheSongsEndAtItsSpeedAndKeepsNothing) {
    auto made = std::make_unique<engine::HeadlessBackend>(1.0 / 60.0);
    engine::HeadlessBackend* backend = made.get();
    engine::Engine eng(std::move(made));
    auto services = std::make_shared<PracticeServices>();
    // Twelve taps, one a division (0.5 s) from 1 to 12: a third of the way (13 / 3 = 4.33) is the tap at 4.
    std::vector<float> taps;
    for (int i = 1; i <= 12; ++i) taps.push_back(static_cast<float>(i));
    services->preloader.chartSource = [taps](int32_t) { return Chart({{0, 1, taps}}); };
    auto* music = engine::GameObject::Create("Music")->AddComponent<engine::AudioSource>();
    music->SetClip(engine::AudioClip::Create("silence", 44100 * 8, 1, 44100));
    services->preloader.musicSource = music;
    auto* battle = engine::GameObject::Create("BattleMainController")->AddComponent<BattleMainController>();
    battle->SetServices(services);
    auto frames = [&](const std::function<bool()>& done, int most) {
        for (int i = 0; i < most; ++i) {
            eng.Frame();
            if (done()) return true;
        }
        return false;
    };
    ASSERT_TRUE(frames([&] { return battle->GetState() == BattleState::Prepare; }, 10));
    EXPECT_EQ(battle->playModeType, BattlePlayModeType::Practice);
    EXPECT_EQ(battle->playSpeed, 0.5f);
    EXPECT_EQ(battle->musicStartSample, 4 * 22050.0);
    BattleRunController& run = *battle->RunController();
    ASSERT_EQ(run.NodeCount(), 10) << "the start tile and the taps from 4 on";
    EXPECT_EQ(run.GetNode(1)->Start, 4.0f);

    backend->TouchDown(1, {270.0f, 0.3f * 1280.0f});
    eng.Frame();
    backend->TouchUp(1);
    ASSERT_TRUE(frames([&] { return battle->GetState() == BattleState::Run; }, 600));
    eng.Frame();
    // The music starts where the chart does, at half speed, with the first tap at the judge line.
    EXPECT_NEAR(music->exactSamples(), 4 * 22050.0, 0.5 * 44100 / 60.0 + 1.0);
    EXPECT_EQ(music->pitch(), 0.5f);
    EXPECT_NEAR(run.headLineBeatDiv + battle->judgeLineOffset - 4.0, (music->exactSamples() - 4 * 22050.0) / 22050.0, 1e-3);

    // Every tap goes by untouched: each is a miss, and the run goes on to the end of the song.
    std::vector<BattleState> seen;
    ASSERT_TRUE(frames(
        [&] {
            if (seen.empty() || seen.back() != battle->GetState()) seen.push_back(battle->GetState());
            return battle->GetState() == BattleState::End;
        },
        60 * 30));
    for (BattleState s : seen) EXPECT_TRUE(s == BattleState::Run || s == BattleState::MusicEnd || s == BattleState::End) << BattleStateName(s);
    EXPECT_EQ(battle->ScoreCollector()->accuracy.Misses(), 9);
    EXPECT_EQ(battle->ReliveCounter(), 0);
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("BattleMedal"), 0);
    // Windows only: no analytics event, no stage record; the result says it was practice.
    for (const std::string& line : services->recorder.log) EXPECT_EQ(line.rfind("open", 0) == 0 || line.rfind("close", 0) == 0, true) << line;
    EXPECT_EQ(services->recorder.log.back(), "open BattleEndUI");
    ASSERT_TRUE(services->recorder.result);
    EXPECT_EQ(services->recorder.result->practice, services->settings);
    EXPECT_EQ(services->recorder.result->medal, 0);
    EXPECT_EQ(services->recorder.result->accuracy.misses, 9);
}

}  // namespace
}  // namespace game
