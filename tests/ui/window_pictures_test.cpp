// Every window drawn offscreen by the SDL renderer with sample content: each one covers the screen
// or its panel with its art and writes its texts. With TILES_UI_PICTURES=<folder> the pictures are
// kept there as <window>.png for a look by eye.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <map>

#include "WindowTestUtil.h"
#include "app/DataMonitorCenter.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Transform.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "ui/windows/BattleEndUI.h"
#include "ui/windows/BattleScoreUI.h"
#include "ui/windows/LoginUI.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/ResLoadingUI.h"
#include "ui/windows/WarningUI.h"

namespace {

class WindowPictureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The size matches the 720 x 1280 area that Picture draws into. RGBA32 puts the bytes in
        // the order red, green, blue, alpha on any machine, which Pixel relies on.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(surface);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(sdl);
        renderer = std::make_unique<engine::SdlRenderer>(sdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", surface);
    }
    void TearDown() override {
        // Taken down in the reverse order of creation: the engine's renderer was given the SDL
        // renderer, and that one draws into the surface.
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        WindowTest::TearDown();
    }
    // Takes x and y from the top left. Rows are pitch bytes apart, which may be more than 4 bytes
    // times the width. Alpha is forced to 0xFF, so comparisons depend on colour alone and black
    // reads as 0x000000FF. The surface holds whatever the last Picture call drew.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | 0xFF;
    }
    // Draws the current frame and keeps it when asked to.
    void Picture(const std::string& name) {
        // Draws the frame last presented and runs none itself, so a test has to Step first. It
        // draws even when no file is wanted, because the pixel checks read the surface.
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
    // A parameter has to hold the very type its window asks for. That is why the LoadingMaskUI
    // text is wrapped in std::string: a bare literal would be stored as a const char*.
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
        // BattleUI is let off the text check, but like the others it must still give at least two
        // draw commands.
        if (std::string(c.name) != "BattleUI") {
            EXPECT_GT(Texts(), 0);
        }
        EXPECT_GE(backend->presented().commands.size(), 2u);
        Picture(c.name);
        if (c.fullScreen) {
            // A point near the left edge at half height; plain black there would mean that no
            // background reached it.
            EXPECT_NE(Pixel(20, 640), 0x000000FFu) << "the background covers the screen";
        }
        // The step after closing drops the window before the next one opens, so each picture shows
        // a single window and the list is empty at the end.
        ui->Close(c.name);
        Step(1);
    }
    EXPECT_TRUE(ui->windows.empty());
}

// The song list as a player reads it: display titles and composers from the SongInfo table (a song
// without a row keeps its name and singer), one to five difficulty marks lit, and the gold in the
// header; the lit marks are told from the unlit ones on the picture itself.
TEST_F(WindowPictureTest, SongListShowsTitlesDifficultyAndGold) {
    // The rows cover the fallbacks: song 2 has no composer and shows its singer, song 3 has no
    // title and shows its name, song 4 has no row and shows both of its own. The speeds 0.9, 3.4
    // and 2.2 give 1, 5 and 3 marks, and the missing one gives 0.
    ASSERT_TRUE(tables->SongInfoTable.ReadFromString("Table/SongInfo",
                                                     "id\ttitle\tcomposer\ttilesPerSecond\n"
                                                     "int\tstring\tstring\tfloat\n"
                                                     "n\tn\tn\tn\n"
                                                     "1\tThe First Song\tAnna Composer\t0.9\n"
                                                     "2\tA Golden Tune\t\t3.4\n"
                                                     "3\t\tCara Maker\t2.2\n",
                                                     false));
    player->SetGold(345);
    player->EnterStageID = 1;
    auto* main = dynamic_cast<game::MainUI*>(ui->Open("MainUI"));
    ASSERT_NE(main, nullptr);
    Step(30);
    Picture("SongList");
    auto textOf = [&](const std::string& pathEnd) -> std::string {
        for (const auto& c : backend->presented().commands)
            if (c.kind == engine::DrawKind::Text && c.objectPath.size() >= pathEnd.size() &&
                c.objectPath.compare(c.objectPath.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                return c.text;
        return "<none>";
    };
    EXPECT_EQ(textOf("Header/Panel/GoldTxt"), "345");
    std::map<int, game::SongUI*> rows;
    std::vector<game::SongUI*> entries;
    main->songRoot->gameObject()->GetComponentsInChildren(entries, true);
    // The search includes inactive objects, so it can meet entries without a song; these are left
    // out.
    for (auto* e : entries)
        if (e->musicRes) rows[e->musicRes->id] = e;
    // Stops here if a song is missing, because rows[id] would otherwise insert a null pointer that
    // the loop below follows.
    ASSERT_TRUE(rows.count(1) && rows.count(2) && rows.count(3) && rows.count(4));
    auto drawnText = [&](const std::string& text) {
        for (const auto& c : backend->presented().commands)
            if (c.kind == engine::DrawKind::Text && c.text == text) return true;
        return false;
    };
    // The drawing of a mark, found by where its object is (world units are the picture's pixels,
    // counted from the bottom).
    auto drawnAt = [&](engine::GameObject* mark) -> const engine::DrawCommand* {
        engine::Vector2 w[4];
        mark->rectTransform()->GetWorldCorners(w);
        const float x = (w[0].x + w[2].x) / 2, y = (w[0].y + w[2].y) / 2;
        for (const auto& c : backend->presented().commands)
            if (c.objectPath.find("/Difficulty/" + mark->name) != std::string::npos &&
                std::abs((c.corners[0].x + c.corners[2].x) / 2 - x) < 2 && std::abs((c.corners[0].y + c.corners[2].y) / 2 - y) < 2)
                return &c;
        return nullptr;
    };
    struct Want {
        int id;
        std::string title, composer;
        int marks;
    };
    for (const Want& w : {Want{1, "The First Song", "Anna Composer", 1}, Want{2, "A Golden Tune", "Ben", 5},
                          Want{3, "Video", "Cara Maker", 3}, Want{4, "Random", "Dan", 0}}) {
        SCOPED_TRACE(w.id);
        game::SongUI* row = rows[w.id];
        EXPECT_EQ(row->nameTxt->text(), w.title);
        EXPECT_EQ(row->singerTxt->text(), w.composer);
        EXPECT_TRUE(drawnText(w.title) && drawnText(w.composer)) << "both on the picture";
        EXPECT_EQ(row->DifficultyShown(), w.marks);
        EXPECT_EQ(row->difficulty->activeSelf(), w.marks > 0) << "an unknown difficulty shows no marks";
        // With the group inactive there are no marks to sample.
        if (w.marks == 0) continue;
        int lit = 0;
        for (int k = 0; k < 5; ++k) {
            const engine::DrawCommand* c = drawnAt(row->difficulty->Find("M" + std::to_string(k)));
            ASSERT_NE(c, nullptr) << "mark " << k << " is drawn";
            const float cx = (c->corners[0].x + c->corners[2].x) / 2, cy = (c->corners[0].y + c->corners[2].y) / 2;
            // World y counts up and picture rows count down: a centre at y = 100 is read from row
            // 1280 - 1 - 100 = 1179.
            const uint32_t p = Pixel(static_cast<int>(cx), 1280 - 1 - static_cast<int>(cy));
            const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xFF), b = static_cast<int>((p >> 8) & 0xFF);
            // White is bright in all three channels and fails the blue limit, and a dim mark fails
            // the red one. All five marks must be drawn, so the count tells lit from unlit, not
            // present from absent.
            lit += r > 200 && g > 160 && b < 140;  // the marks' gold, not the card's dim white
        }
        EXPECT_EQ(lit, w.marks);
    }
}

// The result window's breakdown with known numbers: its texts, and the histogram's bars as tall as
// their bins' counts, early to the left and late to the right.
TEST_F(WindowPictureTest, ResultBreakdownShowsTheFiguresAndTheOffsetHistogram) {
    game::BattleEndUI::InputData data{1, 140, 4};
    // These figures are set apart from the offsets below and do not agree with them: early and
    // late add up to 16, but there are 13 offsets. The texts must therefore show the figures
    // handed in, not ones worked out from the list.
    data.accuracy.perQuality = {12, 3, 1, 0};
    data.accuracy.misses = 1;
    data.accuracy.errors = 0;
    data.accuracy.breaks = 2;
    data.accuracy.longestCombo = 9;
    data.accuracy.accuracy = 87.654;
    data.accuracy.offsetMeanMs = 6.25;
    data.accuracy.offsetSdMs = 31.5;
    data.accuracy.early = 5;
    data.accuracy.late = 11;
    // Bins of 20 ms from -150: -45 is bin 5, -5 and +5 bin 7 (six presses, the most), +25 bin 8,
    // +95 bin 12, -400 the first.
    data.offsetsMs = {-45, -45, -5, -5, 5, 5, 5, 5, 25, 25, 25, 95, -400};
    ASSERT_NE(ui->Open("BattleEndUI", data), nullptr);
    Step(30);
    Picture("BattleEndUI-breakdown");
    // Matching the end of the path also keeps the bars apart: "Histogram/Bar1" is not the end of
    // "Histogram/Bar12".
    auto find = [&](const std::string& path) -> const engine::DrawCommand* {
        for (const auto& c : backend->presented().commands)
            if (c.objectPath.size() >= path.size() && c.objectPath.compare(c.objectPath.size() - path.size(), path.size(), path) == 0) return &c;
        return nullptr;
    };
    const engine::DrawCommand* accuracy = find("Breakdown/AccuracyTxt");
    ASSERT_NE(accuracy, nullptr);
    EXPECT_EQ(accuracy->text, "Accuracy 87.65%   Max combo 9");
    ASSERT_NE(find("Breakdown/CountsTxt"), nullptr);
    EXPECT_EQ(find("Breakdown/CountsTxt")->text, "Perfect 12  Great 3  Good 1  NotBad 0\nMiss 1  Wrong 0  Broken holds 2");
    ASSERT_NE(find("Breakdown/OffsetTxt"), nullptr);
    // 6.25 is exact in binary and lies midway between 6.2 and 6.3; the tie goes to the even digit,
    // giving 6.2.
    EXPECT_EQ(find("Breakdown/OffsetTxt")->text, "Offset +6.2 ms, spread 31.5 ms   Early 5  Late 11");

    // Corners 0 and 1 span the bar's side. A bar that is not drawn counts as height 0, so an empty
    // bin may have no command at all. The sign depends on the corner order, hence the fabs below.
    auto height = [&](int bin) {
        const engine::DrawCommand* bar = find("Histogram/Bar" + std::to_string(bin));
        return bar ? bar->corners[1].y - bar->corners[0].y : 0.0f;
    };
    auto left = [&](int bin) {
        const engine::DrawCommand* bar = find("Histogram/Bar" + std::to_string(bin));
        return bar ? bar->corners[0].x : -1.0f;
    };
    // Six presses fill 96 units, so each is worth 16: three in bin 8 give 48, two in bin 5 give
    // 32, and the single ones in bins 12 and 0 give 16.
    const float tallest = std::fabs(height(7));
    EXPECT_NEAR(tallest, 96.0f, 0.5f) << "the fullest bin fills the histogram";
    EXPECT_NEAR(std::fabs(height(8)), tallest / 2, 0.5f);
    EXPECT_NEAR(std::fabs(height(5)), tallest / 3, 0.5f);
    EXPECT_NEAR(std::fabs(height(12)), tallest / 6, 0.5f);
    EXPECT_NEAR(std::fabs(height(0)), tallest / 6, 0.5f) << "far early presses land in the first bin";
    for (int empty : {1, 2, 3, 4, 6, 9, 10, 11, 13, 14}) EXPECT_EQ(height(empty), 0.0f) << empty;
    EXPECT_LT(left(5), left(7));
    EXPECT_LT(left(7), left(12)) << "late to the right";
    // On the picture: the middle bar's colour where it stands, the card's backdrop above the short one.
    const engine::DrawCommand* middle = find("Histogram/Bar7");
    ASSERT_NE(middle, nullptr);
    const int x = static_cast<int>((middle->corners[0].x + middle->corners[2].x) / 2);
    // Corners count up from the bottom of the screen, the picture's rows down from its top.
    const int yTop = 1280 - static_cast<int>(std::max(middle->corners[0].y, middle->corners[1].y)) + 3;
    // yTop lies three rows inside the bar's upper edge, and 40 rows further down is still well
    // within its 96.
    EXPECT_EQ(Pixel(x, yTop), Pixel(x, yTop + 40)) << "one bar colour down the bar";
    const engine::DrawCommand* shortBar = find("Histogram/Bar12");
    ASSERT_NE(shortBar, nullptr);
    const int x12 = static_cast<int>((shortBar->corners[0].x + shortBar->corners[2].x) / 2);
    // The row is about 93 above the foot of the bars, while bar 12 is only 16 tall, so its column
    // shows what lies behind.
    EXPECT_NE(Pixel(x12, yTop), Pixel(x, yTop)) << "above a short bar the panel shows";
}

}  // namespace
