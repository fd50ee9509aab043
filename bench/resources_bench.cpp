// Resource costs the game leans on every frame or every screen: a cache hit, instantiating a window
// template, and opening a package of many assets.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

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

}  // namespace
