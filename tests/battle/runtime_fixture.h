#pragma once
// Shared helpers of the battle runtime tests: charts written in code or generated from a timing text,
// a headless battle on the stand-in collaborators, and a way to press where a chart position is.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleMainController.h"
#include "battle/BattleStandIns.h"
#include "battle/EventTrackConfigLoader.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingLoader.h"
#include "battle/VexaBattleData.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"

namespace game::testing {

struct TileSpec {
    PlayNodeType type = PlayNodeType::Single;
    std::vector<int32_t> lanes;
    float start = 0.0f;
    float length = 1.0f;
};

// One phase at 120 bpm, one beat per division, 44100 Hz (so one beat division is 0.5 s).
inline std::shared_ptr<VexaBattleData> MakeChart(const std::vector<TileSpec>& tiles, float bpm = 120.0f, float baseBeat = 1.0f,
                                                 int32_t sampleRate = 44100) {
    auto data = std::make_shared<VexaBattleData>();
    data->sampleRate = sampleRate;
    data->samplePerBeat = 60.0f * static_cast<float>(sampleRate) / bpm;
    data->strichBeat = 4;
    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->bpm = bpm;
    phase->baseBeat = baseBeat;
    for (const TileSpec& tile : tiles) {
        auto node = std::make_unique<VexaPlayNodeData>();
        node->type = tile.type;
        for (int32_t lane : tile.lanes) node->blocks.push_back({lane, tile.start, tile.length});
        phase->AddNode(std::move(node));
    }
    data->phases.push_back(std::move(phase));
    return data;
}

// A timing text with one tempo section and the track "Level_test" holding these event samples.
inline std::string TimingText(const std::vector<int64_t>& events, int64_t lengthSamples, int32_t sampleRate = 44100,
                              double samplesPerBeat = 22050.0) {
    std::string text = "{\"sampleRate\": " + std::to_string(sampleRate) + ", \"lengthSamples\": " + std::to_string(lengthSamples) +
                       ", \"tempoSections\": [{\"startSample\": 0, \"bpm\": " + std::to_string(60.0 * sampleRate / samplesPerBeat) +
                       ", \"samplesPerBeat\": " + std::to_string(samplesPerBeat) +
                       ", \"beatsPerMeasure\": 4}], \"tracks\": {\"Level_test\": [";
    for (size_t i = 0; i < events.size(); ++i) text += (i ? ", " : "") + std::string("{\"startSample\": ") + std::to_string(events[i]) + "}";
    return text + "]}}";
}

inline std::shared_ptr<VexaBattleData> GenerateChart(const std::string& timingText, float baseBeat, uint32_t seed) {
    std::shared_ptr<MusicTimingData> timing = MusicTimingLoader::LoadText(timingText, "test.json");
    if (!timing) return nullptr;
    SeededBattleRandom random(seed);
    EventTrackConfigLoader loader(timing, "Level_test", baseBeat, random);
    return loader.GetBattleData();
}

// A battle scene on the headless engine. The engine's step defaults to the battle's own 1/58 s so the
// music and the field advance alike; a test of drift sets another step.
class HeadlessBattle {
public:
    HeadlessBattle(BattleStandInPreloader::ChartSource source, int32_t clipFrames, bool isAuto, double step = 1.0 / 58.0,
                   int32_t sampleRate = 44100) {
        auto made = std::make_unique<engine::HeadlessBackend>(step);
        backend = made.get();
        engine = std::make_unique<engine::Engine>(std::move(made));
        scene = BuildStandInBattle(std::move(source), clipFrames, sampleRate, isAuto);
    }
    // A fixed chart, handed out afresh (a copy) at every load.
    static BattleStandInPreloader::ChartSource Fixed(std::function<std::shared_ptr<VexaBattleData>()> make) {
        return [make](int32_t) { return make(); };
    }

    BattleMainController& battle() const { return *scene.controller; }
    BattleRunController& run() const { return *scene.controller->RunController(); }
    BattleStandInServices& services() const { return *scene.services; }
    BattleStandInEffects& effects() const { return *scene.services->effects; }
    BattleState state() const { return scene.controller->state; }

    void Frame() { engine->Frame(); }
    // Runs frames until the condition holds (checked after each frame); false when it never did.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    bool RunUntilState(BattleState wanted, int maxFrames = 20000) {
        return RunUntil([&] { return state() == wanted; }, maxFrames);
    }

    // Pixel position of a lane centre at normalised height y (screen 720 × 1280).
    static engine::Vector2 Pixel(int32_t lane, float y) {
        return {(static_cast<float>(lane) * 0.25f + 0.125f) * 720.0f, y * 1280.0f};
    }
    // A tap (down this frame, up the next) by one finger.
    void Tap(int finger, engine::Vector2 pixel) {
        backend->TouchDown(finger, pixel);
        Frame();
        backend->TouchUp(finger);
        Frame();
    }
    // Loads and presses the start tile; answers whether the lead-in began.
    bool StartRun() {
        if (!RunUntilState(BattleState::Prepare, 10)) return false;
        Tap(1, Pixel(1, 0.3f));
        return RunUntilState(BattleState::Start, 5);
    }

    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> engine;
    BattleStandInScene scene;
};

}  // namespace game::testing
