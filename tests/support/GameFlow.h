#pragma once
// Player flows through the whole game: derive a fixture from sdlflow::GameFlowTest, Launch() the game as
// `tiles` starts it (own temp data folder, shipped content), then Click(Part(window, path), ...) etc. (SdlFlow.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SdlFlow.h"
#include "app/CommandLine.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/VexaBattleData.h"
#include "engine/core/FindObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Button.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "game/GameRoot.h"
#include "progress/Models.h"
#include "progress/StageData.h"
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
// The first active object called `name` below `root` (depth first); null when there is none.
inline engine::GameObject* ActiveDescendant(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->children()) {
        if (child->name == name && child->activeInHierarchy()) return child.get();
        if (auto* found = ActiveDescendant(child.get(), name)) return found;
    }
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

    // A save in the data folder of a player who has finished song 1 once, with `bestScore`: a returning
    // player, whom the game opens on the song list.
    void SaveAPlayerWhoFinishedSongOne(int bestScore = 0) {
        game::Models store(dataDir.string());
        store.Init();
        game::StageData first;
        first.stageID = 1;
        first.enterTimes = first.finishTimes = 1;
        first.finish = true;
        first.maxScore = bestScore;
        store.GetPlayerData().stageDatas.Set(1, first);
        ASSERT_TRUE(store.SaveToFile(true));
    }

    // The song list's window of new songs, closed if it comes up.
    void CloseNewSongsIfShown() {
        if (RunUntil([] { return WindowOpen("NewSongUI"); }, 30, Wait::Frames)) Click(Part("NewSongUI", "Panel/CloseBtn"), "GREAT");
        ASSERT_TRUE(RunUntil([] { return !WindowOpen("NewSongUI"); }, 60));
    }

    // PLAY on song `songId`'s row of the song list.
    void ClickPlayOf(int songId) {
        game::SongUI* song = SongEntry(songId);
        ASSERT_NE(song, nullptr) << "song " << songId << " is not on the song list";
        Click(song->startBtn.get() ? song->startBtn->gameObject() : nullptr, "PLAY of song " + std::to_string(songId));
    }
    // OK on the warning window, which leads back to the song list.
    void CloseTheWarningToTheSongList() {
        Click(Part("WarningUI", "Panel/CloseBtn"), "OK");
        ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI") && !WindowOpen("WarningUI"); }, 60 * 10))
            << "scene " << engine::SceneManager::ActiveSceneName();
        CloseNewSongsIfShown();
    }

    // --- in a battle -------------------------------------------------------------------------------
    static game::BattleMainController* Battle() { return engine::FindObjectOfType<game::BattleMainController>(); }
    static game::BattleState State() {
        game::BattleMainController* b = Battle();
        return b ? b->GetState() : game::BattleState::Default;
    }
    // The head tile's middle on screen, for the press that starts the song or goes on after a pause.
    engine::Vector2 HeadTilePixel() {
        game::BattleRunController* run = Battle()->RunController();
        game::BattleNodeBase* head = run->GetNode(run->GetHeadNodeIndex());
        EXPECT_NE(head, nullptr);
        if (!head) return {};
        const float y = run->ConvertToNormalizeY((head->Start + head->End) * 0.5f);
        const SDL_Rect& vp = sdl->viewport();
        return {game::BattleNodeBase::LaneCentre(head->NodeData->blocks.front().trackId) * static_cast<float>(vp.w),
                y * static_cast<float>(vp.h)};
    }
    // Waits for the battle scene to show its start tile.
    void WaitForTheStartTile() {
        ASSERT_TRUE(RunUntil([] { return InScene("BattleScene") && State() == game::BattleState::Prepare; }, 60 * 60))
            << "scene " << engine::SceneManager::ActiveSceneName() << ", battle " << game::BattleStateName(State());
    }
    // Presses the start tile: the song runs.
    void PressTheStartTile() {
        Frame();
        ClickAt(HeadTilePixel());
        ASSERT_TRUE(RunUntil([] { return State() == game::BattleState::Run; }, 60 * 10))
            << "the start press did not start the song: " << game::BattleStateName(State());
    }
    void WaitForTheStartTileAndPressIt() {
        WaitForTheStartTile();
        if (::testing::Test::HasFatalFailure()) return;
        PressTheStartTile();
    }

    // The default keys of the four lanes.
    static SDL_Keycode LaneKey(int lane) {
        static const SDL_Keycode keys[] = {SDLK_d, SDLK_f, SDLK_j, SDLK_k};
        return keys[lane];
    }
    // A lane `tile` does not use.
    static int FreeLane(const game::BattleNodeBase* tile) {
        std::set<int> used;
        if (tile)
            for (const auto& b : tile->NodeData->blocks) used.insert(b.trackId);
        int lane = 0;
        while (used.count(lane)) ++lane;
        return lane;
    }
    // A lane the head tile does not use.
    static int FreeLane() {
        game::BattleRunController* run = Battle()->RunController();
        return FreeLane(run->GetNode(run->GetHeadNodeIndex()));
    }
    // Plays `count` tiles, each pressed by `press(lane, down)` in the frame its start reaches the judge
    // line (held to its end for a long tile); every one must be taken while the song runs. `played`, if
    // given, gets the tiles' indices.
    void PlayTiles(int count, const std::function<void(int lane, bool down)>& press, std::vector<int32_t>* played = nullptr) {
        game::BattleRunController* run = Battle()->RunController();
        for (int n = 0; n < count; ++n) {
            const int32_t index = run->GetHeadNodeIndex();
            game::BattleNodeBase* tile = run->GetNode(index);
            ASSERT_NE(tile, nullptr);
            auto atLine = [&](float beat) { return run->HeadLineBeatDiv() + run->JudgeLineOffset() >= beat; };
            ASSERT_TRUE(RunUntil([&] { return atLine(tile->Start) || State() != game::BattleState::Run; }, 60 * 10));
            ASSERT_EQ(State(), game::BattleState::Run) << "tile " << index << " was missed before its press";
            std::set<int> lanes;
            for (const auto& b : tile->NodeData->blocks) lanes.insert(b.trackId);
            for (int lane : lanes) press(lane, true);
            Frame();
            if (tile->Type() == game::PlayNodeType::Long) {
                ASSERT_TRUE(RunUntil([&] { return atLine(tile->End) || State() != game::BattleState::Run; }, 60 * 10));
            }
            for (int lane : lanes) press(lane, false);
            ASSERT_TRUE(RunUntil([&] { return run->GetHeadNodeIndex() > index || State() != game::BattleState::Run; }, 60 * 5));
            ASSERT_EQ(State(), game::BattleState::Run)
                << "tile " << index << " (" << game::PlayNodeTypeName(tile->Type()) << ") was not taken by its presses";
            if (played) played->push_back(index);
        }
    }
    // The same with the lane keys.
    void PlayTilesByKeys(int count) {
        PlayTiles(count, [this](int lane, bool down) { Key(LaneKey(lane), down); });
    }
    // A press on a lane the head tile does not use, once the tile is `beatsAfterItsStart` from the
    // judge line (negative: still above it): a wrong tap.
    void WrongTap(float beatsAfterItsStart = -0.5f) {
        game::BattleRunController* run = Battle()->RunController();
        game::BattleNodeBase* tile = run->GetNode(run->GetHeadNodeIndex());
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(
            RunUntil([&] { return run->HeadLineBeatDiv() + run->JudgeLineOffset() >= tile->Start + beatsAfterItsStart; }, 600));
        PressKey(LaneKey(FreeLane(tile)));
    }

    std::filesystem::path dataDir;
};

}  // namespace sdlflow
