// The battle as a player sees it, drawn by the SDL backend offscreen: the lanes, the judge line, tiles
// scrolling towards it and the press feedback. TILES_KEEP_PICTURES=1 keeps the picture in the temp
// folder for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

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

// One battle on auto play drawn offscreen by the SDL backend: the picture of one frame, what that frame
// drew, and the battle's state then.
struct BattleShot {
    std::shared_ptr<engine::Texture> picture;
    std::vector<engine::DrawCommand> drawn;
    BattleState state = BattleState::Default;
};

BattleShot PlayAndPicture(const std::string& backgroundSkin, const std::string& name) {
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
    BattleShot shot;
    {
        const std::string picture = (dir / (name + ".png")).string();
        engine::SdlOptions opt;
        opt.screenshotPath = picture;
        const char* frame = std::getenv("TILES_PICTURE_FRAME");
        opt.screenshotFrame = frame ? std::atoi(frame) : 120;
        auto backend = engine::CreateSdlBackend(opt);
        EXPECT_TRUE(backend);
        if (!backend) return shot;
        engine::Engine eng(std::move(backend));
        ResLoadMgr resLoad;
        ResourceMgr resources;
        TableMgr tables(std::filesystem::path(TILES_SOURCE_DIR) / "content");
        EXPECT_TRUE(tables.LoadTables(tables.CollectTables()));
        BResources::resLoader = std::make_shared<viewtest::GeneratedSongs>(4);
        BattleStandInWindows windows;
        BuildBattleScene(*engine::Scene::Active(), &windows, backgroundSkin);
        auto* battle = engine::FindObjectOfType<BattleMainController>();
        EXPECT_TRUE(battle);
        if (!battle) return shot;
        battle->isAuto = true;
        // The start tile is pressed through the battle's own touch command (lane 1, on the judge line).
        int pressed = 0;
        for (int i = 0; i < opt.screenshotFrame + 5 && eng.Frame(); ++i) {
            if (battle->state == BattleState::Prepare && pressed < 2) {
                BattleCmdManager& queue = *battle->CMDManager();
                const TouchType phase = pressed == 0 ? TouchType::Down : TouchType::Up;
                queue.AddCmd(queue.Factory().CreateTouchCmd(BattleTouchArgs{7, phase, {0.375f, 0.3f}, std::nullopt}, 0.0f, BattleCmdLevel::Normal));
                ++pressed;
            }
        }
        shot.state = battle->state;
        shot.drawn = eng.lastDrawList().commands;
        BResources::Reset();
        shot.picture = engine::Texture::LoadPngFile(picture);
        if (!std::getenv("TILES_KEEP_PICTURES")) std::filesystem::remove_all(dir);
    }
    engine::Resources::ClearCache();
    engine::Paths::Reset();
    return shot;
}

TEST(BattlePicture, LanesJudgeLineAndTilesAreDrawn) {
    const BattleShot shot = PlayAndPicture("", "battle");
    EXPECT_EQ(shot.state, BattleState::Run);
    const auto& tex = shot.picture;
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
}

// The night background: a gradient sky box behind everything and hills and stars as world sprites in
// a fog that deepens with distance.
TEST(BattlePicture, NightBackgroundShowsItsSkyBoxAndFog) {
    const BattleShot shot = PlayAndPicture("Night", "battle-night");
    EXPECT_EQ(shot.state, BattleState::Run) << "the background is not refused: the battle plays";
    ASSERT_FALSE(shot.drawn.empty());
    EXPECT_EQ(shot.drawn.front().objectPath, "Skybox") << "the sky box is drawn first";
    auto colorOf = [&](const std::string& path) -> std::optional<engine::Color> {
        for (const auto& cmd : shot.drawn)
            if (cmd.objectPath == path) return cmd.color;
        return std::nullopt;
    };
    const auto near = colorOf("BG_Night/HillsNear"), far = colorOf("BG_Night/HillsFar");
    ASSERT_TRUE(near && far);
    // Fog colour (0.12, 0.14, 0.26), exponential, density 0.03: 11 % of it at depth 4, 70 % at 40.
    EXPECT_NEAR(near->r, 1.0f - 0.88f * (1.0f - std::exp(-0.12f)), 1e-4);
    EXPECT_NEAR(far->r, 1.0f - 0.88f * (1.0f - std::exp(-1.2f)), 1e-4);
    const auto& tex = shot.picture;
    ASSERT_TRUE(tex);
    // Between the lanes near the top the night sky shows through the field: blue over red.
    const uint32_t top = tex->GetPixel(180, 20);
    const int red = static_cast<int>((top >> 24) & 0xFF), blue = static_cast<int>((top >> 8) & 0xFF);
    EXPECT_GT(blue - red, 25) << std::hex << top;
}

}  // namespace
}  // namespace game
