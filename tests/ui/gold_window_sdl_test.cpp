// The gold window as a player uses it: the SDL backend offscreen, a real mouse click on "Watch video"
// pushed as SDL events, the video answered, and the gold on the player's record and in the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "WindowTestUtil.h"
#include "support/SdlFlow.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Text.h"
#include "ui/windows/ADGoldUI.h"
#include "ui/windows/ADLoadingUI.h"

namespace {

using game::AdsState;

// Runs the whole path in one process: pixel to SDL event, button, video request, answer, gold,
// save file. The save is then read back by a second Models object, so the last check depends on
// the disk and not on the gold held in memory.
TEST(GoldWindowSdl, ClickingWatchVideoPaysTheRewardAfterTheVideo) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiles-gold-sdl-" + std::to_string(::getpid()));
    // The directory name holds only the process id, so a directory left by an earlier run with the
    // same id has to go first; an old save in it would change the starting record.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Paths::SetPersistentDataPath(dir.string());
    engine::Paths::SetContentPath(TILES_SOURCE_DIR "/content");
    engine::RegisterEngineComponents();
    game::RegisterUiComponents();
    game::RegisterWindowComponents();
    // The reset comes before the new path is set, so the shared instance does not carry data over
    // from another test in this process.
    game::Models::ResetInstanceForTests();
    game::Models::SetPersistentDataPath((dir / "save").string());
    sdlflow::SdlDriver driver;
    {
        // The objects of this block are destroyed before driver.Close() below, so the windows and
        // the player go while the engine still exists.
        engine::SdlOptions opt;
        opt.windowWidth = 720;
        opt.windowHeight = 1280;
        opt.software = true;
        driver.Open(opt);
        // A fatal assertion inside Open only leaves Open itself. Without this check the test would
        // go on and dereference driver.eng after a failed start.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        engine::Engine& eng = *driver.eng;
        game::ResLoadMgr resLoad;
        game::ResourceMgr resources;
        game::TableMgr tables;
        game::PlayerDataMgr player;
        player.Init();
        game::UIMgr ui;
        FakeUiServices services;
        // The registered pointer refers to a local object, so it is set back to null at the end of
        // the block, before services goes out of scope.
        game::UiServices::Set(&services);
        // Pointer events reach the windows through the scene's event system.
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        // One step is an engine frame followed by a window manager update, in that order; ui is a
        // plain object here and is updated by hand.
        auto step = [&](int n) {
            for (int i = 0; i < n; ++i) {
                eng.Frame();
                ui.Update();
            }
        };

        player.SetGold(5);
        player.EnterStageID = 4;
        auto* w = dynamic_cast<game::ADGoldUI*>(ui.Open("ADGoldUI"));
        ASSERT_NE(w, nullptr);
        // The button's position is read only after these frames have run with the window open.
        step(3);

        // The button's middle on the screen, as a window pixel.
        const SDL_Point at = driver.WindowPixel(sdlflow::SdlDriver::MiddleOf(*w->videoBtn->gameObject()));
        // Press and release are pushed apart, with two frames after each, so the button sees a
        // press and a later release as from a real mouse.
        driver.Push(sdlflow::MouseEvent(true, at, driver.windowId));
        step(2);
        driver.Push(sdlflow::MouseEvent(false, at, driver.windowId));
        step(2);

        // Comparing the whole list also catches a click that asks twice. It is fatal because the
        // answers below need a pending request.
        ASSERT_EQ(services.videoScenes, std::vector<int>{game::AdsSceneIds::moneyAD}) << "the click asked for one video";
        ASSERT_NE(ui.FindUIObject<game::ADLoadingUI>("ADLoadingUI"), nullptr);
        EXPECT_EQ(player.DB().gold, 5) << "nothing is paid before the video";
        services.Answer(AdsState::Open);
        services.Answer(AdsState::Rewarded);
        step(2);
        EXPECT_EQ(player.DB().gold, 5 + w->rewardGold);
        EXPECT_EQ(w->infoTxt->text(), "You have " + std::to_string(5 + w->rewardGold) + " gold.\nWatch a video to get " +
                                          std::to_string(w->rewardGold) + " gold.");
        EXPECT_EQ(services.reports, (std::vector<FakeUiServices::Report>{{"click", 4, "ADGold"}, {"adFinish", 4, "ADGold"}}));
        EXPECT_EQ(ui.FindUIObject<game::ADLoadingUI>("ADLoadingUI"), nullptr);

        // The earned gold is on disk after the next frame's save.
        player.Update();
        // Saving may still be running when Update returns; the file is read only once the pending
        // saves are done.
        game::Models::Instance().WaitForSaves();
        game::Models restarted((dir / "save").string());
        ASSERT_TRUE(restarted.LoadFromFile());
        EXPECT_EQ(restarted.GetPlayerData().gold, 5 + w->rewardGold);
        game::UiServices::Set(nullptr);
    }
    driver.Close();
    game::Models::ResetInstanceForTests();
    engine::Paths::Reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
