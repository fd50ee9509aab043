// Battle runtime speed. A run frame must leave the frame budget to drawing (target: one Run-state
// frame with 64 loaded tiles under 20 µs); a whole 3-minute song played headless with auto play must
// take under 1 s of CPU (so simulated plays and soak tests stay cheap); one touch placed among 16
// loaded tiles under 2 µs (several fingers report every frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle/BattleCmdManager.h"
#include "battle/BattleRunController.h"
#include "battle/BattleStandIns.h"
#include "battle/EventTrackConfigLoader.h"
#include "battle/IBattleCmdContext.h"
#include "battle/MusicTimingLoader.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

using namespace game;

// Singles spaced so that `loaded` of them share the field (the field shows 4 divisions above the head
// line and a tile stays until its end, one division, has passed the head line).
std::shared_ptr<VexaBattleData> DenseChart(int tiles, float spacing, int32_t sampleRate, float samplePerBeat) {
    auto data = std::make_shared<VexaBattleData>();
    data->sampleRate = sampleRate;
    data->samplePerBeat = samplePerBeat;
    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->bpm = 60.0f * static_cast<float>(sampleRate) / samplePerBeat;
    phase->baseBeat = 1.0f;
    for (int i = 0; i < tiles; ++i) {
        auto node = std::make_unique<VexaPlayNodeData>();
        node->type = PlayNodeType::Single;
        node->blocks.push_back({i % 4, static_cast<float>(i) * spacing, 1.0f});
        phase->AddNode(std::move(node));
    }
    data->phases.push_back(std::move(phase));
    return data;
}

struct Battle {
    Battle(BattleStandInPreloader::ChartSource source, int32_t clipFrames, int32_t sampleRate, bool isAuto) {
        engine::Log::SetConsoleOutput(false);
        auto made = std::make_unique<engine::HeadlessBackend>(1.0 / 58.0);
        backend = made.get();
        eng = std::make_unique<engine::Engine>(std::move(made));
        scene = BuildStandInBattle(std::move(source), clipFrames, sampleRate, isAuto);
    }
    BattleState State() const { return scene.controller->state; }
    bool Until(BattleState wanted, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->Frame();
            if (State() == wanted) return true;
        }
        return false;
    }
    // Presses the start tile and plays the lead-in.
    bool Start() {
        if (!Until(BattleState::Prepare, 5)) return false;
        backend->TouchDown(1, {270.0f, 384.0f});
        eng->Frame();
        backend->TouchUp(1);
        return Until(BattleState::Run, 400);
    }
    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> eng;
    BattleStandInScene scene;
};

void BM_RunFrameWith64LoadedTiles(benchmark::State& state) {
    // A low sample rate keeps the silent clip small; the battle's steps do not care.
    constexpr int32_t RATE = 1000;
    constexpr float PER_BEAT = 500.0f;
    constexpr int TILES = 40000;
    constexpr float SPACING = 5.0f / 64.0f;
    const int32_t clip = static_cast<int32_t>((static_cast<float>(TILES) * SPACING + 8.0f) * PER_BEAT);
    Battle battle([](int32_t) { return DenseChart(TILES, SPACING, RATE, PER_BEAT); }, clip, RATE, true);
    if (!battle.Start()) {
        state.SkipWithError("the run did not start");
        return;
    }
    BattleRunController& run = *battle.scene.controller->RunController();
    for (int i = 0; i < 200; ++i) battle.eng->Frame();
    double loaded = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        battle.eng->Frame();
        if (battle.State() != BattleState::Run) {
            state.SkipWithError(("left the run state for " + std::string(BattleStateName(battle.State()))).c_str());
            break;
        }
        loaded += run.TailIndex() - run.DisplayHeadIndex() + 1;
        ++frames;
    }
    state.counters["loadedTiles"] = frames ? loaded / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RunFrameWith64LoadedTiles)->Unit(benchmark::kMicrosecond)->Iterations(50000);

// Three minutes of music at 120 bpm: groups of singles, a double and holds, played with auto play
// from the start press until the chart has been played through.
std::string ThreeMinuteTiming(int64_t& length) {
    constexpr int64_t DIV = 22050;
    std::string events = "{\"startSample\": 0}";
    int64_t at = 2 * DIV;
    const int64_t limit = 180 * 44100 - 3 * DIV;
    for (int k = 0; at < limit; ++k) {
        const int64_t gaps[] = {DIV, DIV, DIV, DIV / 4, DIV, 2 * DIV, DIV, DIV / 2, DIV, 3 * DIV / 2};
        events += ", {\"startSample\": " + std::to_string(at) + "}";
        at += gaps[k % 10];
    }
    length = 180 * 44100;
    return "{\"sampleRate\": 44100, \"lengthSamples\": " + std::to_string(length) +
           ", \"tempoSections\": [{\"startSample\": 0, \"bpm\": 120.0, \"samplesPerBeat\": 22050.0, \"beatsPerMeasure\": 4}],"
           " \"tracks\": {\"Level_bench\": [" + events + "]}}";
}

void BM_ThreeMinuteSongAutoPlay(benchmark::State& state) {
    int64_t length = 0;
    const std::string text = ThreeMinuteTiming(length);
    std::shared_ptr<const MusicTimingData> timing = MusicTimingLoader::LoadText(text, "bench.json");
    int64_t frames = 0, tiles = 0;
    for (auto _ : state) {
        Battle battle(
            [timing](int32_t) {
                SeededBattleRandom random(3);
                return EventTrackConfigLoader(timing, "Level_bench", 1.0f, random).GetBattleData();
            },
            static_cast<int32_t>(length), 44100, true);
        if (!battle.Start() || !battle.Until(BattleState::EndToStart, 20000)) {
            state.SkipWithError("the song did not play through");
            break;
        }
        frames = battle.eng->frameCount;
        tiles = battle.scene.controller->RunController()->NodeCount();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_ThreeMinuteSongAutoPlay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

class QueueOnlyContext : public IBattleCmdContext {
public:
    float GetTime() const override { return 0.0f; }
    BattleState GetState() const override { return BattleState::Run; }
    void SwitchState(BattleState) override {}
    BattleCmdManager* CMDManager() override { return nullptr; }
    IBattleCmdRunController* RunController() override { return nullptr; }
    IBattleCmdEffectManager* EffectManager() override { return nullptr; }
    IBattleCmdBackground* BgManager() override { return nullptr; }
    BattleScoreCollector* ScoreCollector() override { return nullptr; }
    IBattleCmdWindows* Windows() override { return nullptr; }
};

class HalfSecondDivisions : public IBattleTimeConverter {
public:
    float SecondToBeatDiv(float dt) const override { return dt * 2.0f; }
};

// 16 loaded tiles: a press searches them all.
struct TouchRig {
    TouchRig() : manager(context), judge(0.8f, tempo, DefaultStandInScoreJudgeRows()), run(4.0f, manager, tempo) {
        run.Init(DenseChart(16, 0.2f, 44100, 22050.0f), &judge);
        run.headLineBeatDiv = -0.8f;
        run.Check();
        for (const auto& cmd : manager.Commands()) cmd->Invalid = true;
        manager.Update();
    }
    QueueOnlyContext context;
    HalfSecondDivisions tempo;
    BattleCmdManager manager;
    BattleTouchQualityJudge judge;
    BattleRunController run;
};

void BM_TouchCalcAmong16Tiles(benchmark::State& state) {
    TouchRig rig;
    if (rig.run.TailIndex() - rig.run.DisplayHeadIndex() + 1 != 16) {
        state.SkipWithError("not 16 tiles loaded");
        return;
    }
    // Far above every tile: each of the 16 is placed against the press and none takes it.
    const BattleVector2 far{0.6f, 0.99f};
    for (auto _ : state) {
        rig.run.TouchCalc(TouchType::Down, far, 3);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TouchCalcAmong16Tiles);


}  // namespace
