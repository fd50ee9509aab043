#pragma once
// Player flows through the whole game: derive a fixture from sdlflow::GameFlowTest, Launch() the game as
// `tiles` starts it (own temp data folder, shipped content), then Click(Part(window, path), ...) etc. (SdlFlow.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SdlFlow.h"
#include "app/CommandLine.h"
#include "engine/core/FindObject.h"
#include "engine/core/Scene.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "game/GameRoot.h"
#include "progress/Models.h"
#include "resources/BResources.h"
#include "tables/Music_TableItem.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/UIMgr.h"

namespace sdlflow {

// --- what a player sees ------------------------------------------------------------------------------
inline bool WindowOpen(const std::string& name) {
    game::UIMgr* ui = game::UIMgr::singleton();
    auto w = ui ? ui->Find(name) : nullptr;
    return w && w->HasOpen();
}
// The object at `path` under an open window's root ("" is the root); null when either is missing.
inline engine::GameObject* Part(const std::string& window, const std::string& path) {
    game::UIMgr* ui = game::UIMgr::singleton();
    auto w = ui ? ui->Find(window) : nullptr;
    game::UIObject* o = w ? w->Obj() : nullptr;
    if (!o) return nullptr;
    engine::Transform* t = o->gameObject()->transform().Find(path);
    return t ? t->gameObject() : nullptr;
}
inline bool InScene(const std::string& name) { return engine::SceneManager::ActiveSceneName() == name; }
// The song list's entry of song `id`.
inline game::SongUI* SongEntry(int id) {
    for (game::SongUI* s : engine::FindObjectsOfType<game::SongUI>())
        if (s->musicRes && s->musicRes->id == id) return s;
    return nullptr;
}

// The game in a data folder of its own (removed afterwards) with the repository's content, and the
// game's singletons fresh for every test.
class GameFlowTest : public ::testing::Test, public SdlDriver {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dataDir = std::filesystem::temp_directory_path() /
                  ("tiles-flow-" + std::to_string(::getpid()) + "-" + name.substr(0, 200));
        std::filesystem::remove_all(dataDir);
        engine::Paths::SetPersistentDataPath(dataDir.string());
        engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
        engine::Preferences::Reload();
        game::Models::ResetInstanceForTests();
        game::BResources::Reset();
    }
    void TearDown() override {
        Close();
        game::BResources::Reset();
        game::Models::ResetInstanceForTests();
        std::filesystem::remove_all(dataDir);
        engine::Paths::Reset();
        engine::Preferences::Reload();
    }

    // The game as `tiles ARGS` starts it, in a window of `width`×`height` points (0: the default).
    void Launch(const std::vector<std::string>& args = {}, std::unique_ptr<engine::SdlClock> clock = std::make_unique<SimulatedClock>(),
                int width = 0, int height = 0) {
        game::CommandLine cl = game::ParseCommandLine(args);
        ASSERT_TRUE(cl.error.empty()) << cl.error;
        engine::SdlOptions opt = game::SdlOptionsFor(cl);
        if (width > 0) opt.windowWidth = width;
        if (height > 0) opt.windowHeight = height;
        Open(opt, std::move(clock));
        if (::testing::Test::HasFatalFailure()) return;
        game::BootGame(*eng, cl);
    }

    std::filesystem::path dataDir;
};

}  // namespace sdlflow
