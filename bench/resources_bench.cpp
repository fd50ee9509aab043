// Resource costs the game leans on every frame or every screen: a cache hit, instantiating a window
// template, opening a package of many assets, and a large song's load in one frame or read ahead.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <sndfile.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/system/Paths.h"
#include "resources/PackagePrefetch.h"
#include "resources/ResLoadMgr.h"

namespace {

std::filesystem::path TempDir(const char* what) {
    auto dir = std::filesystem::temp_directory_path() / (std::string("tiles-bench-") + what + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A window of 60 objects: a root, 5 panels of 10 widgets each (with an audio source), 4 loose objects.
std::string WindowTemplate() {
    nlohmann::json root{{"name", "Window"}, {"rect", nlohmann::json{{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}}, {"children", nlohmann::json::array()}};
    for (int p = 0; p < 5; ++p) {
        nlohmann::json panel{{"name", "Panel" + std::to_string(p)}, {"rect", nlohmann::json{{"sizeDelta", {600, 200}}}}, {"children", nlohmann::json::array()}};
        for (int w = 0; w < 10; ++w)
            panel["children"].push_back({{"name", "W" + std::to_string(w)},
                                         {"rect", nlohmann::json{{"anchoredPosition", {w * 10, 0}}, {"sizeDelta", {50, 50}}}},
                                         {"components", nlohmann::json::array({nlohmann::json{{"type", "AudioSource"},
                                                                                     {"settings", {{"volume", 0.5}}}}})}});
        root["children"].push_back(panel);
    }
    for (int e = 0; e < 4; ++e) root["children"].push_back({{"name", "Extra" + std::to_string(e)}, {"active", e % 2 == 0}});
    return nlohmann::json{{"root", root}}.dump();
}

void BM_CacheHit(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    auto dir = TempDir("cache");
    std::filesystem::create_directories(dir / "Resources" / "Prefab");
    std::ofstream(dir / "Resources" / "Prefab" / "Tile.json") << R"({"root": {"name": "Tile"}})";
    engine::Paths::SetContentPath(dir.string());
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    game::ResLoadMgr cache;
    auto first = cache.ResourceLoad("Prefab/Tile");
    for (auto _ : state) {
        auto info = cache.ResourceLoad("Prefab/Tile");
        benchmark::DoNotOptimize(info.get());
        info->SubRef();
    }
    cache.ClearAllResource();
    engine::Resources::ClearCache();
    engine::Paths::Reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CacheHit);

void BM_InstantiateWindow60(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::RegisterEngineComponents();
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    auto templ = engine::Template::ParseText(WindowTemplate(), "Window.json");
    if (!templ || templ->objectCount != 60) {
        state.SkipWithError("template did not parse to 60 objects");
        return;
    }
    for (auto _ : state) {
        engine::GameObject* win = templ->Instantiate();
        benchmark::DoNotOptimize(win);
        state.PauseTiming();
        engine::Object::DestroyImmediate(win);
        eng.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateWindow60)->Unit(benchmark::kMicrosecond);

void BM_OpenPackage100(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    auto dir = TempDir("package");
    auto file = dir / "pack.zip";
    {
        int err = 0;
        zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        std::vector<std::string> bodies;
        bodies.reserve(100);
        for (int i = 0; i < 100; ++i) {
            bodies.push_back(i % 2 ? R"({"root": {"name": "T)" + std::to_string(i) + R"(", "children": [{"name": "A"}, {"name": "B"}]}})"
                                   : std::string("id\tname\nint\tstring\nnote\tnote\n") + std::string(2000, 'x'));
            std::string name = "asset/a" + std::to_string(i) + (i % 2 ? ".json" : ".txt");
            zip_file_add(z, name.c_str(), zip_source_buffer(z, bodies.back().data(), bodies.back().size(), 0), 0);
        }
        zip_close(z);
    }
    for (auto _ : state) {
        auto bundle = engine::AssetBundle::LoadFromFile(file.string());
        bundle->LoadAllAssets();
        benchmark::DoNotOptimize(bundle->FindByName("asset/a99"));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenPackage100)->Unit(benchmark::kMillisecond);


// ---------------------------------------------------------------- a large song's load

// A song package as the shipped ones are made (its template, its music, its timing text), with three
// minutes of stereo music at 44.1 kHz: six times the shipped songs' length.
std::filesystem::path LargeSongPackage() {
    static std::filesystem::path file;
    if (!file.empty()) return file;
    engine::RegisterEngineComponents();
    auto dir = TempDir("largesong");
    const auto ogg = dir / "big.ogg";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* out = sf_open(ogg.c_str(), SFM_WRITE, &info);
    if (!out) return {};
    std::vector<float> block(2 * 4410);
    uint32_t noise = 1;
    for (int b = 0; b < 180 * 10; ++b) {
        for (size_t i = 0; i < block.size(); i += 2) {
            const double t = (static_cast<double>(b) * 4410 + static_cast<double>(i / 2)) / 44100.0;
            noise = noise * 1664525u + 1013904223u;
            const float hiss = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
            block[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t)) + 0.05f * hiss;
            block[i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660 * t)) - 0.05f * hiss;
        }
        sf_writef_float(out, block.data(), 4410);
    }
    sf_close(out);
    std::ifstream in(ogg, std::ios::binary);
    static std::string music((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::string templ =
        R"({"root": {"name": "Music_Big", "components": [{"type": "AudioSource", "settings": {"playOnAwake": false}}]}})";
    static const std::string timing = R"({"sampleRate": 44100, "lengthSamples": 7938000, "tracks": {}})";
    file = dir / "song.zip";
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_file_add(z, "music/music_big.json", zip_source_buffer(z, templ.data(), templ.size(), 0), 0);
    zip_file_add(z, "music/big.ogg", zip_source_buffer(z, music.data(), music.size(), 0), 0);
    zip_file_add(z, "music/big.timing.json", zip_source_buffer(z, timing.data(), timing.size(), 0), 0);
    zip_close(z);
    return file;
}

// How a battle's load opened the song before: the package read and every asset decoded in one frame
// of the frame loop.
void BM_LargeSongLoadInOneFrame(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto file = LargeSongPackage();
    if (file.empty()) {
        state.SkipWithError("no Ogg Vorbis encoder in libsndfile");
        return;
    }
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    for (auto _ : state) {
        auto bundle = engine::AssetBundle::LoadFromFile(file.string());
        bundle->LoadAllAssets();
        benchmark::DoNotOptimize(bundle->FindByName("music/big"));
    }
}
BENCHMARK(BM_LargeSongLoadInOneFrame)->Unit(benchmark::kMillisecond);

// The same load read ahead: the reported time is the longest frame-loop step of one load (starting
// the worker, each frame's poll while it reads, the frame that takes the package over and decodes
// what is left: the template and the texts). `readMs` is how long the worker took; the frames are 4 ms
// apart (the rest of a frame's work).
void BM_LargeSongLoadReadAhead(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto file = LargeSongPackage();
    if (file.empty()) {
        state.SkipWithError("no Ogg Vorbis encoder in libsndfile");
        return;
    }
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    using Clock = std::chrono::steady_clock;
    double readMs = 0, frames = 0, adoptMs = 0;
    for (auto _ : state) {
        std::shared_ptr<engine::AssetBundle> opened;
        auto adopt = [&](const std::string&, std::shared_ptr<engine::AssetBundle> bundle) {
            // What the package loader does with a package read ahead.
            bundle->Register();
            bundle->LoadAllAssets();
            opened = std::move(bundle);
        };
        const auto start = Clock::now();
        game::PackagePrefetch prefetch({{"song", file.string(), nullptr}}, adopt);
        double longest = std::chrono::duration<double>(Clock::now() - start).count();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            const auto t0 = Clock::now();
            const auto answer = prefetch.Poll();
            const double step = std::chrono::duration<double>(Clock::now() - t0).count();
            longest = std::max(longest, step);
            frames += 1;
            if (answer != game::ISongPreload::State::Reading) {
                adoptMs += step * 1000.0;
                readMs += std::chrono::duration<double>(t0 - start).count() * 1000.0;
                break;
            }
        }
        benchmark::DoNotOptimize(opened ? opened->FindByName("music/big") : nullptr);
        state.SetIterationTime(longest);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["readMs"] = readMs / n;
    state.counters["adoptMs"] = adoptMs / n;
    state.counters["frames"] = frames / n;
}
// A fixed count: the manual time is a small part of each load, which Google Benchmark would repeat for seconds.
BENCHMARK(BM_LargeSongLoadReadAhead)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
