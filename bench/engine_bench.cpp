// One engine frame with many active components, headless (no drawing backend work).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {
// A component doing a little work each frame, like a tile moving down its lane.
class Mover : public engine::Component {
protected:
    void Update() override {
        auto p = transform().localPosition();
        p.y -= 1.0f;
        if (p.y < 0) p.y += 1280.0f;
        transform().SetLocalPosition(p);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    const int count = static_cast<int>(state.range(0));
    auto* root = engine::GameObject::Create("root");
    for (int i = 0; i < count; ++i) {
        auto* go = engine::GameObject::Create("m", &root->transform());
        go->transform().SetLocalPosition({0, static_cast<float>(i % 1280)});
        go->AddComponent<Mover>();
    }
    eng.Frame();
    for (auto _ : state) eng.Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
