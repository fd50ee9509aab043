/*
 * Gives each test its own data folder, an engine and the resource managers, and takes them down
 * again afterwards. Paths are set first, since preferences are reloaded against them; component
 * types are registered next, then the engine is made, and the managers come last. Tear-down runs
 * the other way and resets the global paths, preferences and resource cache, so that one test's
 * state does not reach the next.
 */
#pragma once
// Shared set-up of the battle presentation tests: a headless engine on the shipped content, the
// component types templates name, the game's resource set, and a battle canvas.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "battle/BattleResComponents.h"
#include "battle/DisplayTranslateCalc.h"
#include "battle_view/RegisterBattleViewComponents.h"
#include "engine/assets/Resources.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Canvas.h"
#include "engine/render/RenderComponents.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"
#include "ui/windows/RegisterUiComponents.h"

namespace game::viewtest {

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id make the folder unique, so test processes running side
        // by side do not share or delete each other's data.
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("tiles-view-") + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        engine::Paths::SetPersistentDataPath(dataDir.string());
        engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
        engine::Preferences::Reload();
        engine::Resources::ClearCache();
        engine::RegisterEngineComponents();
        engine::RegisterRenderComponents();
        RegisterUiComponents();
        RegisterBattleResComponents();
        RegisterBattleViewComponents();
        auto made = std::make_unique<engine::HeadlessBackend>(1.0 / 58.0);
        // Taken before the move, because the engine then owns the backend; the pointer must not be
        // used after eng.reset().
        backend = made.get();
        eng = std::make_unique<engine::Engine>(std::move(made));
        resLoad = std::make_unique<ResLoadMgr>();
        resources = std::make_unique<ResourceMgr>();
    }
    void TearDown() override {
        resources.reset();
        resLoad.reset();
        // Pools go while the engine still exists, after the managers have been released.
        engine::PoolManager::DestroyAll();
        eng.reset();
        engine::Resources::ClearCache();
        std::filesystem::remove_all(dataDir);
        engine::Paths::Reset();
        engine::Preferences::Reload();
    }

    engine::GameObject* MakeCanvas() {
        engine::GameObject* canvas = engine::GameObject::CreateUI("CanvasBattle");
        canvas->AddComponent<engine::Canvas>();
        return canvas;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame();
    }

    std::filesystem::path dataDir;
    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<ResLoadMgr> resLoad;
    std::unique_ptr<ResourceMgr> resources;
};

}  // namespace game::viewtest
