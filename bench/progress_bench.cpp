// Saving and loading a player who has met 500 songs: the save runs on the frame after a result, so it
// has to stay well inside a frame's budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "app/VexaUtil.h"
#include "engine/core/Log.h"
#include "progress/Models.h"

namespace {

namespace fs = std::filesystem;

// Every load logs a line; keep the console to the figures.
const bool quietLog = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    return true;
}();

struct Folder {
    Folder() {
        path = fs::temp_directory_path() /
               ("bench_progress_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void FillPlayer(game::Models& m, int stages) {
    game::PlayerData& p = m.GetPlayerData();
    for (int id = 1; id <= stages; ++id) {
        game::StageData s;
        s.stageID = id;
        s.finish = id % 3 == 0;
        s.maxScore = id * 1234;
        s.finishTimes = id % 17;
        s.enterTimes = id % 23;
        s.enterTimesAfterUnlock = id % 5;
        s.stars = id % 7;
        s.isUnlock = id % 2 == 0;
        p.stageDatas.Set(id, s);
    }
}

// One full save: the backup copy and the main file, each written to a temporary file, flushed to the
// disk and renamed, with the folder flushed after each rename.
void BM_SavePlayer500(benchmark::State& state) {
    Folder folder;
    game::Models m(folder.path.string());
    m.Init();
    FillPlayer(m, 500);
    m.SaveToFile(true);
    for (auto _ : state) {
        m.GetPlayerData().gold += 1;
        if (!m.SaveToFile(true)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(folder.path / "op.d0"));
}
BENCHMARK(BM_SavePlayer500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save without the disk: building and writing the JSON text.
void BM_SaveTextPlayer500(benchmark::State& state) {
    Folder folder;
    game::Models m(folder.path.string());
    FillPlayer(m, 500);
    for (auto _ : state) {
        std::string text = game::VexaUtil::JsonToFileText(m.GetJsonData(), false);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SaveTextPlayer500)->Unit(benchmark::kMillisecond);

// What a frame pays for a save in the game: a copy of the records is handed to the writer thread,
// which makes the text and does the disk work (the full save above) on its own. Saves are handed over back to back, so
// the writer is always busy and every hand-over meets a write in progress or a queued save. Reported:
// the frame's time per hand-over (mean) and the longest one ("maxMs"), which must stay under 1 ms.
void BM_SaveHandOverPlayer500(benchmark::State& state) {
    Folder folder;
    game::Models m(folder.path.string());
    m.Init();
    FillPlayer(m, 500);
    m.SaveToFile(true);
    m.StartSaveThread();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    double maxCpuMs = 0;
    for (auto _ : state) {
        m.GetPlayerData().gold += 1;
        const double c0 = ThreadCpuMs();
        auto t0 = std::chrono::steady_clock::now();
        m.RequestSave();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        maxCpuMs = std::max(maxCpuMs, ThreadCpuMs() - c0);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    m.FinishSaves();
    std::sort(times.begin(), times.end());
    state.counters["p99Ms"] = times[times.size() * 99 / 100];
    state.counters["maxMs"] = times.back();
    // The frame thread's own work in the longest hand-over; wall time above it is the thread waiting
    // (for a lock) or not running at all (another process had the core).
    state.counters["maxCpuMs"] = maxCpuMs;
}
BENCHMARK(BM_SaveHandOverPlayer500)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

// A start-up load: read the main file, parse it and fill the records.
void BM_LoadPlayer500(benchmark::State& state) {
    Folder folder;
    {
        game::Models m(folder.path.string());
        m.Init();
        FillPlayer(m, 500);
        m.SaveToFile(true);
    }
    for (auto _ : state) {
        game::Models m(folder.path.string());
        if (!m.LoadFromFile() || m.GetPlayerData().stageDatas.size() != 500) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadPlayer500)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading a save's text with its nesting limit, for a list of N entries: the time should grow with N,
// not with N squared (a damaged or swollen save must not stall the start).
void BM_ReadSaveTextWithEntries(benchmark::State& state) {
    std::string text = R"({"uid":"1","user":{"gold":7,"stage_datas":[)";
    for (int64_t i = 0; i < state.range(0); ++i) text += (i ? "," : "") + std::string(R"({"stageID":)") + std::to_string(i) + R"(,"stars":6})";
    text += R"(]},"__version":"1"})";
    for (auto _ : state) {
        auto json = game::VexaUtil::JsonFromFileText(text, false, game::Models::MAX_SAVE_DEPTH);
        benchmark::DoNotOptimize(json);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSaveTextWithEntries)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
