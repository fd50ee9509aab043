/*
 * Turns the parsed command line into a running engine: it picks the backend, judges the content
 * folder, registers component types and scenes, and creates the root object whose components carry
 * the start-up on. SdlOptionsFor feeds both the normal window and the gallery, so the two open
 * with the same settings. BootGame registers types and scenes before it creates the root, so they
 * are known by the time the start-up asks for them. FinishGame stores the preferences at the end.
 */
#include "game/GameRoot.h"

#include <tuple>

#include "game/Config.h"
#include "game/GameMain.h"
#include "battle/BattleResComponents.h"
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/Gallery.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/system/Paths.h"
#include "engine/system/PlayerSettings.h"
#include "engine/system/Preferences.h"
#include "resources/ResourceComponents.h"
#include "ui/windows/RegisterUiComponents.h"
#include "ui/windows/RegisterWindowComponents.h"
#include "ui/windows/UIAdapters.h"
#include "battle_view/BattleGalleryStages.h"
#include "battle_view/BattleScene.h"
#include "battle_view/RegisterBattleViewComponents.h"

namespace game {

engine::SdlOptions SdlOptionsFor(const CommandLine& cl) {
    engine::SdlOptions opt;
    // The settings window's choice holds at the next start too; --fullscreen asks for it once.
    opt.fullscreen = cl.fullscreen || engine::PlayerSettings::fullscreen();
    if (cl.windowSize) std::tie(opt.windowWidth, opt.windowHeight) = *cl.windowSize;
    if (cl.screenshot) opt.screenshotPath = *cl.screenshot;  // offscreen, 720×1280, software
    // A frame number counts only together with a screenshot, and values below 1 are raised to it:
    // --frames 0 captures frame 1.
    if (cl.frames && cl.screenshot) opt.screenshotFrame = std::max(1, *cl.frames);
    return opt;
}

std::unique_ptr<engine::Backend> CreateBackend(const CommandLine& cl) {
    if (cl.headless) return std::make_unique<engine::HeadlessBackend>();
    // A null backend falls through to the headless one, so a machine without a display still runs
    // the game.
    if (auto backend = engine::CreateSdlBackend(SdlOptionsFor(cl))) return backend;
    engine::Log::Warning("tiles: no window could be opened; running headless");
    return std::make_unique<engine::HeadlessBackend>();
}

void RegisterGameComponents() {
    engine::RegisterEngineComponents();
    RegisterResourceComponents();
    RegisterBattleResComponents();
    RegisterUiComponents();
    RegisterWindowComponents();
    RegisterBattleViewComponents();
}

void RegisterGameScenes() {
    // The scenes the game moves between. Their content comes from templates and the windows that the
    // scene flow opens; an empty builder is a scene whose objects arrive that way.
    for (const char* name : {"EmptyScene", "MainScene"})
        engine::SceneManager::RegisterScene(name, [](engine::Scene&) {});
    // The battle's windows go through the window manager; one adapter serves every battle.
    static UIBattleWindows battleWindows;
    // The builder runs whenever the scene is built, long after this function has returned, so the
    // adapter it points to has to be static.
    engine::SceneManager::RegisterScene("BattleScene",
                                        [](engine::Scene& scene) { BuildBattleScene(scene, &battleWindows); });
}

std::string ContentFolderProblem(const std::string& contentPath) {
    namespace fs = std::filesystem;
    // With an error code the file system queries report failure instead of throwing; a folder
    // whose state cannot be queried then counts as not there.
    std::error_code ec;
    if (!fs::exists(contentPath, ec)) return "the content folder " + contentPath + " does not exist (see --content-dir)";
    if (!fs::is_directory(contentPath, ec)) return "the content folder " + contentPath + " is not a folder (see --content-dir)";
    const std::string resources = contentPath + "/Resources";
    for (const std::string& dir : {contentPath, resources}) {
        if (!fs::is_directory(dir, ec))
            return "the content folder " + contentPath + " holds no Resources folder (see --content-dir)";
        // A folder needs the read right to be listed and the execute right to reach the files in
        // it.
        if (::access(dir.c_str(), R_OK | X_OK) != 0)
            return "the content folder " + dir + " cannot be read: " + std::strerror(errno);
        // Opening the folder for real also catches failures that the permission bits do not show.
        fs::directory_iterator it(dir, ec);
        if (ec) return "the content folder " + dir + " cannot be read: " + ec.message();
    }
    return {};
}

void BootGame(engine::Engine& eng, const CommandLine& cl) {
    // The gallery needs the component types but no scenes and no root object, so GameMain's
    // start-up chain does not begin here.
    if (cl.gallery) {
        RegisterGameComponents();
        for (auto& [path, stage] : BattleGalleryStages()) engine::Gallery::SetStage(path, stage);
        engine::StartGallery(eng, SdlOptionsFor(cl));
        return;
    }
    engine::Log::Info("tiles: content from " + engine::Paths::contentPath() + ", progress in " +
                      engine::Paths::persistentDataPath());
    if (auto seed = engine::Random::seed()) engine::Log::Info("tiles: random seed " + std::to_string(*seed));
    // A missing progress folder is logged and the boot goes on.
    if (!engine::Paths::EnsurePersistentDataPath())
        engine::Log::Error("tiles: the progress folder cannot be created: " + engine::Paths::persistentDataPath());
    RegisterGameComponents();
    RegisterGameScenes();

    // The first scene's root object: the start-up settings, then the root component that reads them.
    auto* root = engine::GameObject::Create("GameMain");
    auto* config = root->AddComponent<Config>();
    // Read before GameMain is added, because GameMain looks up this Config from its Awake and must
    // find the values in place.
    config->ReadDeploymentSettings();
    root->AddComponent<GameMain>();
}

void FinishGame(engine::Engine& eng, const CommandLine& cl) { engine::Preferences::Save(); }

}  // namespace game
