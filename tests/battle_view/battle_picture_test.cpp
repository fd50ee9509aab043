// The battle as a player sees it, drawn by the SDL backend offscreen: the lanes, the judge line, tiles
// scrolling towards it and the press feedback. TILES_KEEP_PICTURES=1 keeps the picture in the temp
// folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/BattleCmdFactory.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleMainController.h"
#include "battle/BattleStandIns.h"
#include "battle_view/BattleScene.h"
#include "engine/assets/Texture.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/FindObject.h"
#include "song_fixture.h"
#include "tables/TableMgr.h"
#include "view_fixture.h"

namespace game {
namespace {

float Brightness(uint32_t rgba) {
    return (static_cast<float>((rgba >> 24) & 0xFF) + static_cast<float>((rgba >> 16) & 0xFF) +
            static_cast<float>((rgba >> 8) & 0xFF)) / (3.0f * 255.0f);
}

TEST(BattlePicture, LanesJudgeLineAndTilesAreDrawn) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto dir = std::filesystem::temp_directory_path() / ("tiles-battle-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Paths::SetPersistentDataPath(dir.string());
    engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
    engine::Resources::ClearCache();
    engine::RegisterEngineComponents();
    engine::RegisterRenderComponents();
    RegisterUiComponents();
    RegisterBattleResComponents();
    {
        const std::string picture = (dir / "battle.png").string();
        engine::SdlOptions opt;
        opt.screenshotPath = picture;
        const char* frame = std::getenv("TILES_PICTURE_FRAME");
        opt.screenshotFrame = frame ? std::atoi(frame) : 120;
        auto backend = engine::CreateSdlBackend(opt);
        ASSERT_TRUE(backend);
        engine::Engine eng(std::move(backend));
        ResLoadMgr resLoad;
        ResourceMgr resources;
        TableMgr tables(std::filesystem::path(TILES_SOURCE_DIR) / "content");
        ASSERT_TRUE(tables.LoadTables(tables.CollectTables()));
        BResources::resLoader = std::make_shared<viewtest::GeneratedSongs>(4);
        BattleStandInWindows windows;
        BuildBattleScene(*engine::Scene::Active(), &windows);
        auto* battle = engine::FindObjectOfType<BattleMainController>();
        ASSERT_TRUE(battle);
        battle->isAuto = true;
        // The start tile is pressed through the battle's own touch command (lane 1, on the judge line).
        int pressed = 0;
        for (int i = 0; i < opt.screenshotFrame + 5 && eng.Frame(); ++i) {
            if (battle->state == BattleState::Prepare && pressed < 2) {
                BattleCmdManager& queue = *battle->CMDManager();
                const TouchType phase = pressed == 0 ? TouchType::Down : TouchType::Up;
                queue.AddCmd(queue.Factory().CreateTouchCmd(BattleTouchArgs{7, phase, {0.375f, 0.3f}}, 0.0f, BattleCmdLevel::Normal));
                ++pressed;
            }
        }
        EXPECT_EQ(battle->state, BattleState::Run);
        BResources::Reset();
        auto tex = engine::Texture::LoadPngFile(picture);
        ASSERT_TRUE(tex);
        ASSERT_EQ(tex->width, 720);
        ASSERT_EQ(tex->height, 1280);
        // The judge line glows across the field, 256 units above the bottom (rows count from the top);
        // looked at in the gaps between the lanes, where no tile ever covers it.
        for (int x : {2, 180, 360, 540, 717}) EXPECT_GT(Brightness(tex->GetPixel(x, 1280 - 256)), 0.45f) << x;
        // Above the field's hit band the sky is dark wherever no tile is.
        int tilePixels = 0;
        for (int y = 100; y < 1000; y += 10)
            for (int x = 20; x < 720; x += 45) tilePixels += Brightness(tex->GetPixel(x, y)) > 0.12f;
        EXPECT_GT(tilePixels, 20) << "tiles on the way down";
        if (!std::getenv("TILES_KEEP_PICTURES")) std::filesystem::remove_all(dir);
    }
    engine::Resources::ClearCache();
    engine::Paths::Reset();
}

}  // namespace
}  // namespace game
