// Timing you can trust, measured: the longest shipped song played through the real battle scene for
// three passes with presses exactly on the music (each down at its block's start on the audio clock),
// at 30, 50, 58, 60 and 144 frames a second and with frame times jittered 14-20 ms. Targets: every
// press within p99 |offsetMs| <= 2 ms and max <= 3 ms, the field minus the music p99 <= 2 ms; after a
// 200 ms audio stall the field is back within 2 ms in at most 0.5 s; after a revive and after a pause
// it is within 2 ms when the start tile is pressed. Each benchmark plays once and reports its figures
// as counters (milliseconds); `Perfect` counts the presses graded Perfect out of `presses`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/PlayRun.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"

namespace {

using namespace game;

// The song with the most samples among the built songs.
std::string LongestSong() {
    std::string best;
    int64_t longest = -1;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TILES_SOURCE_DIR) / "content/build/songs")) {
        const auto file = entry.path() / "song.json";
        if (!std::filesystem::exists(file)) continue;
        std::ifstream in(file);
        const nlohmann::json song = nlohmann::json::parse(in, nullptr, false);
        if (song.is_discarded()) continue;
        const int64_t length = song.value("lengthSamples", int64_t{0});
        if (length > longest) {
            longest = length;
            best = song.value("name", std::string());
        }
    }
    return best;
}

PlayOptions BaseOptions() {
    PlayOptions o;
    o.song = LongestSong();
    o.seed = 7;
    o.loops = 3;
    o.contentDir = std::string(TILES_SOURCE_DIR) + "/content";
    return o;
}

PlayExtras Exact(int32_t passes, std::vector<int32_t> skip = {}) {
    PlayExtras x;
    x.scriptFromChart = [passes, skip](const VexaBattleData& chart, double division, int32_t rate) {
        return ExactPresses(chart, division, rate, passes, skip);
    };
    return x;
}

bool Play(benchmark::State& state, const PlayOptions& options, const PlayExtras& extras, PlayResult& result) {
    engine::Log::SetConsoleOutput(false);
    std::string error;
    if (!PlaySong(options, result, error, extras)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    if (!result.problem.empty()) {
        state.SkipWithError(result.problem.c_str());
        return false;
    }
    return true;
}

void ReportPresses(benchmark::State& state, const PlayResult& r) {
    std::vector<double> offsets;
    int perfect = 0;
    for (const PlayTouch& t : r.touches) {
        offsets.push_back(t.offsetMs);
        perfect += t.quality == "Perfect" ? 1 : 0;
    }
    const PlayFigures press = Figures(offsets);
    const PlayFigures field = r.FieldVsAudio();
    state.counters["passes"] = r.passes;
    state.counters["presses"] = static_cast<double>(r.touches.size());
    state.counters["Perfect"] = perfect;
    state.counters["pressAbsP99"] = press.absP99;
    state.counters["pressAbsMax"] = std::max(std::fabs(press.min), std::fabs(press.max));
    state.counters["fieldAbsP99"] = field.absP99;
    state.counters["fieldMin"] = field.min;
    state.counters["fieldMax"] = field.max;
}

void BM_ExactPresses(benchmark::State& state) {
    PlayOptions options = BaseOptions();
    if (state.range(0) > 0) {
        options.fps = static_cast<double>(state.range(0));
    } else {
        options.frameTimesMs = std::make_pair(14.0, 20.0);
    }
    PlayResult result;
    for (auto _ : state) {
        result = PlayResult{};
        if (!Play(state, options, Exact(3), result)) return;
    }
    ReportPresses(state, result);
}
// 0 stands for frame times jittered 14-20 ms.
BENCHMARK(BM_ExactPresses)->Arg(30)->Arg(50)->Arg(58)->Arg(60)->Arg(144)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

// A 200 ms stall of the audio device 20 s into the first pass: how long after the stall's end the
// field is more than 2 ms off the music (0: never).
void BM_StallRecovery(benchmark::State& state) {
    PlayOptions options = BaseOptions();
    options.loops = 1;
    options.stalls.emplace_back(200.0, 20.0);
    PlayResult result;
    for (auto _ : state) {
        result = PlayResult{};
        if (!Play(state, options, Exact(1), result)) return;
    }
    double worst = 0, recovery = 0;
    const double stallEnd = result.stallEnds.empty() ? 0.0 : result.stallEnds.front();
    for (const auto& [time, ms] : result.runFrames) {
        if (time < stallEnd - 0.2) continue;
        worst = std::max(worst, std::fabs(ms));
        if (std::fabs(ms) > 2.0) recovery = std::max(recovery, time - stallEnd);
    }
    ReportPresses(state, result);
    state.counters["fieldAbsMaxAfterStall"] = worst;
    state.counters["recoverySeconds"] = recovery;
}
BENCHMARK(BM_StallRecovery)->Iterations(1)->Unit(benchmark::kSecond);

// Tile 12 is left alone in the first pass: a miss, a revive and the restart at the start press. (The
// shipped battle has no revive slow-down; the presses are on the music, which a slowed field is not.)
void BM_AfterRevive(benchmark::State& state) {
    PlayOptions options = BaseOptions();
    options.loops = 1;
    options.revive = true;
    PlayExtras extras = Exact(1, {12});
    PlayResult result;
    for (auto _ : state) {
        result = PlayResult{};
        if (!Play(state, options, extras, result)) return;
    }
    ReportPresses(state, result);
    state.counters["fieldAtStartPress"] = result.restartFieldMs.empty() ? 1e9 : std::fabs(result.restartFieldMs.front());
}
BENCHMARK(BM_AfterRevive)->Iterations(1)->Unit(benchmark::kSecond);

// The application is paused 30 s into the first pass and resumed; the start tile is pressed again.
void BM_AfterPause(benchmark::State& state) {
    PlayOptions options = BaseOptions();
    options.loops = 1;
    PlayExtras extras = Exact(1);
    extras.pauseAtSeconds = {30.0};
    PlayResult result;
    for (auto _ : state) {
        result = PlayResult{};
        if (!Play(state, options, extras, result)) return;
    }
    ReportPresses(state, result);
    state.counters["fieldAtStartPress"] = result.restartFieldMs.empty() ? 1e9 : std::fabs(result.restartFieldMs.front());
}
BENCHMARK(BM_AfterPause)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
