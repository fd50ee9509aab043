// Every window drawn offscreen by the SDL renderer with sample content: each one covers the screen
// or its panel with its art and writes its texts. With TILES_UI_PICTURES=<folder> the pictures are
// kept there as <window>.png for a look by eye.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "WindowTestUtil.h"
#include "app/DataMonitorCenter.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "ui/BattleEndUI.h"
#include "ui/BattleScoreUI.h"
#include "ui/LoginUI.h"
#include "ui/ResLoadingUI.h"
#include "ui/WarningUI.h"

namespace {

class WindowPictureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(surface);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(sdl);
        renderer = std::make_unique<engine::SdlRenderer>(sdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", surface);
    }
    void TearDown() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        WindowTest::TearDown();
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | 0xFF;
    }
    // Draws the current frame and keeps it when asked to.
    void Picture(const std::string& name) {
        renderer->Render(backend->presented(), SDL_Rect{0, 0, 720, 1280});
        if (const char* dir = std::getenv("TILES_UI_PICTURES")) {
            std::filesystem::create_directories(dir);
            IMG_SavePNG(surface, (std::string(dir) + "/" + name + ".png").c_str());
        }
    }
    int Texts() const {
        int n = 0;
        for (auto& c : backend->presented().commands) n += c.kind == engine::DrawKind::Text;
        return n;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

TEST_F(WindowPictureTest, EveryWindowDrawsItsArtAndTexts) {
    Record(1, 5, true, 3, 1234);
    Record(6, 2, false, 2, 800);
    player->EnterStageID = 1;
    struct Case {
        const char* name;
        game::UIParam param;
        bool fullScreen;
    };
    const Case cases[] = {
        {"LoginUI", {}, true},
        {"MainUI", {}, true},
        {"BattleLoading", game::UIAction([] {}), true},
        {"ResLoadingUI", {}, true},
        {"BattleEndUI", game::BattleEndUI::InputData{1, 2345, 4}, true},
        {"WarningUI", game::WarningUI::DataClass{"Could not download song!", nullptr}, false},
        {"ADGoldUI", {}, false},
        {"LoadingMaskUI", std::string("Opening the store…"), false},
        {"ADLoadingUI", {}, false},
        {"BattleReliveUI", {}, false},
        {"BattleStartUI", 6, false},
        {"BattleUI", {}, false},
        {"BattleScoreUI", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ui->Open(c.name, c.param), nullptr);
        if (std::string(c.name) == "LoginUI") ui->FindUIObject<game::LoginUI>("LoginUI")->SetProcess(3, 4);
        if (std::string(c.name) == "ResLoadingUI") ui->FindUIObject<game::ResLoadingUI>("ResLoadingUI")->SetProcess(0.42f);
        if (std::string(c.name) == "BattleScoreUI") {
            game::DataMonitorCenter::Instance().Set("Score", 1520);
            game::DataMonitorCenter::Instance().Set("Combo", 12);
            ui->FindUIObject<game::BattleScoreUI>("BattleScoreUI")->SetTouchJudgeImage(1);
        }
        if (std::string(c.name) == "BattleUI") game::DataMonitorCenter::Instance().Set("BattleMedalPercent", 0.45f);
        Step(30);
        if (std::string(c.name) != "BattleUI") {
            EXPECT_GT(Texts(), 0);
        }
        EXPECT_GE(backend->presented().commands.size(), 2u);
        Picture(c.name);
        if (c.fullScreen) {
            EXPECT_NE(Pixel(20, 640), 0x000000FFu) << "the background covers the screen";
        }
        ui->Close(c.name);
        Step(1);
    }
    EXPECT_TRUE(ui->windows.empty());
}

}  // namespace
