// Templates (the JSON prefabs; packages carry them too): parsed, and when a template parses,
// instantiated in a headless engine with every component type the game registers, run for two frames
// and destroyed, so each component reads its settings from the fuzzer's JSON.
//
// Parsing refuses a bad template with a null result and instantiating with a null object; neither may
// throw. Each input gets a fresh engine, so no input depends on the ones before it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "battle/MusicTimingBinder.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/pool/PoolManager.h"
#include "engine/system/Paths.h"
#include "resources/ResourceComponents.h"
#include "ui/windows/RegisterUiComponents.h"

namespace {

std::filesystem::path g_dataDir;

void RemoveDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dataDir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    // Components that store preferences write into a private folder; built-in resources come from the
    // game's own content, so settings that name real assets find them.
    g_dataDir = std::filesystem::temp_directory_path() / ("tiles-fuzz-template-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dataDir);
    std::atexit(RemoveDataDir);
    engine::Paths::SetPersistentDataPath(g_dataDir.string());
    engine::Paths::SetContentPath(TILES_SOURCE_DIR "/content");
    engine::RegisterEngineComponents();
    game::RegisterUiComponents();
    game::RegisterResourceComponents();
    // The song binder reads timing files named in its settings. The battle preloader is left out: it
    // drives a whole battle scene, which is no template's data.
    engine::ComponentRegistry::Register<game::MusicTimingBinder>("MusicTimingBinder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto templ = engine::Template::ParseText(fuzz::AsText(data, size), "Fuzz.json");
    if (!templ) return 0;
    fuzz::Require(!templ->name.empty() && templ->objectCount >= 1, "a parsed template has a named root");

    auto eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessBackend>());
    if (engine::GameObject* root = templ->Instantiate()) {
        eng->Frame();
        engine::GameObject* second = templ->Instantiate(engine::Vector3{1, 2, 3}, engine::Vector3{0, 0, 90});
        eng->Frame();
        if (second) engine::Object::DestroyImmediate(second);
        engine::Object::DestroyImmediate(root);
        eng->Frame();
    }
    engine::PoolManager::DestroyAll();
    eng.reset();
    game::MusicTimingRegistry::Instance().Clear();
    return 0;
}
