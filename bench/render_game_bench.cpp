// Whole game frames at 720×1280 on the software renderer: the engine's frame (update, layout, the draw
// list) and drawing it, for the song list a returning player sits on and for a battle in full flow on
// automatic play. Target: each under 4 ms.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/CommandLine.h"
#include "game/GameRoot.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/IBattleCollaborators.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/FindObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "resources/BResources.h"
#include "ui/windows/UIMgr.h"

namespace {

namespace fs = std::filesystem;

// One boot of the game on a headless engine with a software renderer beside it.
struct GameRun {
    std::unique_ptr<engine::Engine> eng;
    engine::HeadlessBackend* backend = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;

    explicit GameRun(const fs::path& dir) {
        engine::Log::SetConsoleOutput(getenv("BENCH_LOG") != nullptr);
        engine::Paths::SetPersistentDataPath(dir.string());
        engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
        engine::Preferences::Reload();
        engine::Random::InitState(7);
        game::BResources::Reset();
        auto b = std::make_unique<engine::HeadlessBackend>();
        backend = b.get();
        eng = std::make_unique<engine::Engine>(std::move(b));
        game::BootGame(*eng, game::CommandLine{});
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<engine::SdlRenderer>(sdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", surface);
    }
    ~GameRun() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        eng.reset();
        game::BResources::Reset();
    }
    // The start-up package check runs on a worker thread in real time, which a busy machine stretches
    // past any fixed count of headless frames: after maxFrames, frames go on with a short pause each,
    // for up to a minute, before the run counts as stuck.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) eng->Frame();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            eng->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void FrameAndDraw() {
        eng->Frame();
        renderer->Render(backend->presented(), SDL_Rect{0, 0, 720, 1280});
    }
};

fs::path FreshDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string("tiles-bench-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

game::BattleMainController* Battle() { return engine::FindObjectOfType<game::BattleMainController>(); }

// Into song 1 as a first-time player, through the start tile, then on automatic play until the field
// is full. False when the battle never got going.
bool StartBattle(GameRun& run) {
    if (!run.RunUntil([] { return Battle() && Battle()->GetState() == game::BattleState::Prepare; }, 60 * 60)) return false;
    game::BattleMainController* battle = Battle();
    game::BattleRunController* field = battle->RunController();
    game::BattleNodeBase* start = field->GetNode(field->GetHeadNodeIndex());
    if (!start || start->NodeData->blocks.empty()) return false;
    const int lane = start->NodeData->blocks.front().trackId;
    const float y = field->ConvertToNormalizeY((start->Start + start->End) * 0.5f);
    run.backend->TouchDown(0, {game::BattleNodeBase::LaneCentre(lane) * 720.0f, y * 1280.0f});
    run.eng->Frame();
    run.backend->TouchUp(0);
    battle->t_auto = true;
    if (!run.RunUntil([&] { return battle->GetState() == game::BattleState::Run; }, 600)) return false;
    for (int i = 0; i < 600; ++i) run.eng->Frame();
    return battle->GetState() == game::BattleState::Run;
}

void BM_BattleFrame(benchmark::State& state) {
    fs::path dir = FreshDir("battle");
    {
        GameRun run(dir);
        if (!StartBattle(run)) {
            state.SkipWithError("the battle did not start");
            return;
        }
        // The song's own field shows a handful of tiles; dense charts fill it. Tiles further down the
        // chart are shown as well and scroll down the lanes, for forty on the field.
        game::BattleRunController* field = Battle()->RunController();
        game::IBattleEffectManager* effects = Battle()->EffectManager();
        std::vector<game::BattleNodeMoveData> extra;
        auto onScreen = [&] {
            int n = 0;
            for (const auto& node : field->Nodes()) {
                float y0 = field->ConvertToNormalizeY(node->Start), y1 = field->ConvertToNormalizeY(node->End);
                if (std::max(y0, y1) >= 0.0f && std::min(y0, y1) <= 1.0f) ++n;
            }
            return n;
        };
        const size_t extraTiles = state.range(0) ? static_cast<size_t>(std::max(0, 40 - onScreen())) : 0;
        for (int32_t id = field->GetHeadNodeIndex() + 40; id < field->NodeCount() && extra.size() < extraTiles; ++id) {
            effects->SetNodeDisplay(id);
            extra.push_back({id, 0.0f});
        }
        float scroll = 0.0f;
        for (auto _ : state) {
            scroll += 0.01f;
            for (size_t i = 0; i < extra.size(); ++i) {
                float y = static_cast<float>(i) / static_cast<float>(extra.size()) - scroll;
                extra[i].y = y - std::floor(y);
            }
            effects->SetMove(extra);
            run.FrameAndDraw();
        }
        state.counters["commands"] = static_cast<double>(run.backend->presented().commands.size());
        state.counters["tiles"] = static_cast<double>(onScreen() + static_cast<int>(extra.size()));
    }
    fs::remove_all(dir);
}
// 0: the song's own field; 1: forty tiles on it.
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SongListFrame(benchmark::State& state) {
    fs::path dir = FreshDir("songlist");
    auto onList = [] { return game::UIMgr::singleton() && game::UIMgr::singleton()->Find("MainUI"); };
    auto inBattle = [] { return Battle() && Battle()->GetState() == game::BattleState::Prepare; };
    for (int boot = 0; boot < 2; ++boot) {
        // A first-time player is taken into song 1; the next boot finds a returning player.
        GameRun run(dir);
        if (!run.RunUntil([&] { return onList() || inBattle(); }, 60 * 60)) break;
        if (!onList()) continue;
        for (int i = 0; i < 300; ++i) run.eng->Frame();  // windows opened and their animations settled
        for (auto _ : state) run.FrameAndDraw();
        state.counters["commands"] = static_cast<double>(run.backend->presented().commands.size());
        fs::remove_all(dir);
        return;
    }
    state.SkipWithError("no song list");
    fs::remove_all(dir);
}
BENCHMARK(BM_SongListFrame)->Unit(benchmark::kMillisecond);

}  // namespace
