/*
 * Supplies the hooks around a game run: CreateBackend picks the engine backend, BootGame logs the
 * start-up facts and plants the first object, and FinishGame saves the preferences.
 */
#include "app/GameRoot.h"

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"

namespace game {

namespace {
// Stands at the root of the first scene and survives every scene change.
class BootRoot : public engine::Component {
protected:
    // Done in Awake, so the mark is set by the component itself and BootGame only has to attach
    // it.
    void Awake() override { gameObject()->DontDestroyOnLoad(); }
};
}  // namespace

std::unique_ptr<engine::Backend> CreateBackend(const CommandLine& cl) {
    // The flag only decides whether this line is logged; the backend returned below is the
    // headless one either way.
    if (!cl.headless) engine::Log::Info("tiles: this build has no window yet; running headless");
    return std::make_unique<engine::HeadlessBackend>();
}

void BootGame(engine::Engine& eng, const CommandLine& cl) {
    engine::Log::Info("tiles: content from " + engine::Paths::contentPath() + ", progress in " +
                      engine::Paths::persistentDataPath());
    // The test asks whether a seed is present; without one nothing is logged.
    if (auto seed = engine::Random::seed()) engine::Log::Info("tiles: random seed " + std::to_string(*seed));
    auto* root = engine::GameObject::Create("GameMain");
    root->AddComponent<BootRoot>();
}

void FinishGame(engine::Engine& eng, const CommandLine& cl) { engine::Preferences::Save(); }

}  // namespace game
