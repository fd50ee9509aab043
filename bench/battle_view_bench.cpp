// Battle presentation speed. The move command repositions every visible tile each frame (target: 64
// tiles under 5 µs); a tile entering and leaving the field borrows and returns its pooled decorations
// (target: one tap tile's display and disappearance under 20 µs, since several tiles enter per second
// on dense songs and the pools exist to keep that cheap).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle/BattleResComponents.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/RegisterBattleViewComponents.h"
#include "engine/assets/Resources.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/RenderComponents.h"
#include "engine/system/Paths.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"
#include "ui/windows/RegisterUiComponents.h"

namespace {

using namespace game;

// Times calls made straight to the effect manager: moving a whole chart of tiles, and showing then
// hiding one tile. Each benchmark builds its own rig outside the timed loop, with component
// registration, engine, resource managers and canvas first, then a chart of single tiles, and last
// the effect manager initialised from that chart. The loops run no engine frame, so only the
// manager's calls are counted.
struct Field {
    explicit Field(int tiles) {
        engine::Log::SetConsoleOutput(false);
        engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
        engine::RegisterEngineComponents();
        engine::RegisterRenderComponents();
        RegisterUiComponents();
        RegisterBattleViewComponents();
        eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessBackend>(1.0 / 58.0));
        resLoad = std::make_unique<ResLoadMgr>();
        resources = std::make_unique<ResourceMgr>();
        engine::GameObject::CreateUI("CanvasBattle")->AddComponent<engine::Canvas>();
        chart = std::make_unique<VexaBattleData>();
        auto phase = std::make_unique<VexaScorePhaseData>();
        for (int i = 0; i < tiles; ++i) {
            auto node = std::make_unique<VexaPlayNodeData>();
            node->type = PlayNodeType::Single;
            // The lane cycles through 0 to 3 and starts lie 0.0625 apart, so tile 5 gets lane 1
            // and start 0.3125. With 64 tiles the last start is 3.9375, just under the 4.0 handed
            // to the effect manager.
            node->blocks.push_back({i % 4, static_cast<float>(i) * 0.0625f, 1.0f});
            phase->AddNode(std::move(node));
        }
        chart->phases.push_back(std::move(phase));
        effects = std::make_unique<BattleEffectManager>(4.0f);
        effects->Init(*chart);
    }
    ~Field() {
        // Explicit resets make the managers and engine go before Paths::Reset. Left to member
        // destruction, they would outlive this body and be torn down with the content path already
        // reset. The chart given to Init stays alive until after the effect manager is gone.
        effects.reset();
        resources.reset();
        resLoad.reset();
        eng.reset();
        engine::Paths::Reset();
    }
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<ResLoadMgr> resLoad;
    std::unique_ptr<ResourceMgr> resources;
    std::unique_ptr<VexaBattleData> chart;
    std::unique_ptr<BattleEffectManager> effects;
};

void BM_MoveSixtyFourTiles(benchmark::State& state) {
    Field field(64);
    std::vector<BattleNodeMoveData> moves;
    for (int32_t i = 0; i < 64; ++i) moves.push_back({i, static_cast<float>(i) / 64.0f});
    float shift = 0.0f;
    for (auto _ : state) {
        shift += 0.001f;
        // The step itself grows: 0.001 on the first pass and 0.002 on the second, 0.003 in total,
        // so the heights differ from the previous call's.
        for (auto& m : moves) m.y -= shift;
        field.effects->SetMove(moves);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MoveSixtyFourTiles);

void BM_TapTileEntersAndLeaves(benchmark::State& state) {
    Field field(4);
    for (auto _ : state) {
        // Showing and hiding the same index leaves tile 1 hidden again, ready for the next pass.
        field.effects->SetNodeDisplay(1);
        field.effects->SetNodeDisappear(1);
    }
}
BENCHMARK(BM_TapTileEntersAndLeaves);

}  // namespace


