// The SDL backend drawing offscreen: object trees and templates rendered to pixels and pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/assets/Template.h"
#include "engine/assets/Texture.h"
#include "engine/backend/sdl/Gallery.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareBlend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/Text.h"
#include "engine/system/Paths.h"
#include "EngineFixture.h"

#include <random>
#include <tuple>

namespace {

// The process id in the name keeps test processes running at the same time from overwriting each
// other's pictures.
std::filesystem::path TempPng(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("tiles-sdl-" + std::to_string(::getpid()) + "-" + name + ".png");
}

class SdlScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 leaves a driver already chosen in the environment as it is. Both
        // variables must be set before a backend is created, since SDL reads them when it starts
        // its video and audio.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

TEST_F(SdlScreenshotTest, ToolkitSamplePicture) {
    auto path = TempPng("sample");
    engine::SdlOptions opt;
    opt.screenshotPath = path.string();
    opt.screenshotFrame = 3;
    opt.audio = false;
    auto backend = engine::CreateSdlBackend(opt);
    ASSERT_TRUE(backend);
    engine::Engine eng(std::move(backend));
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::BuildToolkitSample(&canvas->transform());
    // The picture is asked for at frame 3, so 20 frames leave room for it to be written before the
    // file is read back.
    eng.Run(20);
    auto tex = engine::Texture::LoadPngFile(path.string());
    ASSERT_TRUE(tex);
    // The size also fixes where the samples below fall. The centre is (360, 640) and rows count
    // from the top, so an anchor of (-270, 400) lands at x 360 - 270 = 90 and y 640 - 400 = 240.
    EXPECT_EQ(tex->width, 720);
    EXPECT_EQ(tex->height, 1280);
    // The first lane quad (anchored at -270, 400) is red; the background behind the title is dark blue.
    EXPECT_EQ(tex->GetPixel(90, 240), 0xE64040FFu);
    EXPECT_EQ(tex->GetPixel(20, 20), 0x1A1F2EFFu);
    // Setting TILES_KEEP_PICTURES to any value leaves the picture on disk to be looked at.
    if (!std::getenv("TILES_KEEP_PICTURES")) std::filesystem::remove(path);
}

TEST_F(SdlScreenshotTest, GalleryPicturesEveryTemplateThenQuits) {
    namespace fs = std::filesystem;
    fs::path content = fs::temp_directory_path() / ("tiles-gallery-" + std::to_string(::getpid()));
    fs::create_directories(content / "Resources/Prefab/UI");
    {
        // The stream lives in its own block so that the file is flushed and closed before the
        // gallery reads it.
        std::ofstream f(content / "Resources/Prefab/UI/GreenUI.json");
        f << R"({"root": {"name": "GreenUI", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 "components": [{"type": "Image", "settings": {"color": [0, 1, 0]}}]}})";
        // Valid JSON that isn't a template: the gallery has to pass over it instead of giving it a
        // picture. The unnamed stream closes at the end of the statement.
        std::ofstream(content / "Resources/notes.json") << R"({"not": "a template"})";
    }
    // The content path is global state. Reset at the end gives it back, or later tests would look
    // for content in a removed folder.
    engine::Paths::SetContentPath(content.string());
    // The template names its component "Image" as text, so the type must be registered before the
    // template is built.
    engine::RegisterRenderComponents();
    engine::SdlOptions opt;
    opt.screenshotPath = (content / "shot.png").string();
    opt.audio = false;
    {
        auto backend = engine::CreateSdlBackend(opt);
        ASSERT_TRUE(backend);
        engine::Engine eng(std::move(backend));
        engine::StartGallery(eng, opt);
        // 100 is only a ceiling. The frame count checked below shows that the run ended through
        // the gallery's own quit and not by using up its frames.
        eng.Run(100);
        EXPECT_TRUE(eng.quitRequested()) << "the gallery quits after its last picture";
        EXPECT_LT(eng.frameCount, 30);
    }
    // Picture 00 is the built-in sample, and the templates found in the content folder follow from
    // 01.
    EXPECT_TRUE(fs::exists(content / "shot-00-toolkit_sample.png"));
    auto green = engine::Texture::LoadPngFile((content / "shot-01-GreenUI.png").string());
    ASSERT_TRUE(green);
    // The anchors run from 0 to 1 with a zero sizeDelta, so the image stretches to its parent; a
    // point well away from the centre would miss an image that kept a small size.
    EXPECT_EQ(green->GetPixel(360, 900), 0x00FF00FFu) << "the template fills the screen";
    EXPECT_FALSE(fs::exists(content / "shot-02-notes.png"));
    // The number is padded to two digits, the space becomes an underscore, and the dot in the
    // folder name "a.b" is not mistaken for the start of an extension.
    EXPECT_EQ(engine::Gallery::PictureName("out/a.b/shot", 3, "Battle UI"), "out/a.b/shot-03-Battle_UI.png");
    engine::Paths::Reset();
    fs::remove_all(content);
}

TEST_F(SdlScreenshotTest, AudioDeviceOpensOnTheDummyDriverAndReportsWhatItGot) {
    // Has to exist before the backend, because the line it looks for is logged while the backend
    // is being created.
    engine::LogCapture cap;
    engine::SdlOptions opt;
    opt.offscreen = true;
    auto backend = engine::CreateSdlBackend(opt);
    ASSERT_TRUE(backend);
    auto* sdl = dynamic_cast<engine::SdlBackend*>(backend.get());
    ASSERT_TRUE(sdl->audio().isOpen());
    // The expected text is put together from what the device reports, so the log and the getters
    // have to agree; the buffer size may differ from the 512 asked for.
    EXPECT_TRUE(cap.ContainsSubstring("Audio device (dummy): " + std::to_string(sdl->audio().sampleRate()) + " Hz, 2 channels, " +
                                      std::to_string(sdl->audio().bufferFrames()) + " frames per buffer (asked 512, "));
    EXPECT_EQ(sdl->audio().sampleRate(), 48000);
    EXPECT_EQ(sdl->screenWidth() * 16, sdl->screenHeight() * 9);
}

// Draws the frame's list with SdlRenderer into a 720×1280 software surface and reads its pixels.
class SdlPixelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterRenderComponents();
        // RGBA32 means the bytes lie in memory as red, green, blue, alpha whatever the machine's
        // byte order, which Pixel relies on.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(surface);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(sdl);
        // Passing the surface as well lets the renderer write straight into it; the same
        // constructor without it goes through SDL's renderer.
        renderer = std::make_unique<engine::SdlRenderer>(sdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", surface);
    }
    // Takes things down in reverse: our renderer before the SDL renderer it was given, and that
    // one before the surface it draws into.
    void TearDown() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        EngineTest::TearDown();
    }
    // The engine frame leaves its draw list in the test backend, and the renderer under test then
    // draws that list. Nothing reaches the surface until this second step.
    void Draw() {
        Frames(1);
        renderer->Render(backend->presented(), SDL_Rect{0, 0, 720, 1280});
    }
    // 0xRRGGBBAA at (x, y) from the top left.
    uint32_t Pixel(int x, int y) const {
        // Rows are pitch bytes apart, which need not equal width * 4.
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        // Alpha is reported as 0xFF whatever the surface holds, so the checks compare colour
        // alone.
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | 0xFF;
    }
    void CheckKnownTemplate();
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

TEST_F(SdlPixelTest, KnownTemplateDrawsWhereItSays) {
    auto templ = engine::Template::ParseText(R"({"root": {"name": "Screen", "rect": {},
        "components": [{"type": "Canvas", "settings": {}}, {"type": "Camera", "settings": {"backgroundColor": [0, 0, 1]}}],
        "children": [
          {"name": "Back", "rect": {"anchoredPosition": [0, 340], "sizeDelta": [720, 600]},
           "components": [{"type": "Image", "settings": {"color": [1, 0, 0]}}]},
          {"name": "Veil", "rect": {"anchoredPosition": [-200, 340], "sizeDelta": [100, 100]},
           "components": [{"type": "Image", "settings": {"color": [1, 1, 1, 0.5]}}]},
          {"name": "Bar", "rect": {"anchoredPosition": [0, 0], "sizeDelta": [400, 40]},
           "components": [{"type": "Image", "settings": {"color": [0, 1, 0], "type": 3, "fillAmount": 0.5}}]},
          {"name": "Turned", "rect": {"anchoredPosition": [200, -300], "sizeDelta": [100, 100]}, "euler": [0, 0, 45],
           "components": [{"type": "Image", "settings": {"color": [1, 1, 0]}}]},
          {"name": "Label", "rect": {"anchoredPosition": [0, -500], "sizeDelta": [600, 100]},
           "components": [{"type": "Text", "settings": {"text": "TILES", "fontSize": 80, "alignment": 3, "color": [1, 1, 1]}}]}
        ]}})", "pixels");
    ASSERT_TRUE(templ);
    ASSERT_TRUE(templ->Instantiate());
    // Drawn straight into the surface, and through SDL's own renderer (as with a graphics card).
    Draw();
    ASSERT_TRUE(renderer->drawsDirectly());
    CheckKnownTemplate();
    // Wiped so that the second check can't pass on pixels left by the first renderer.
    SDL_FillRect(surface, nullptr, 0);
    engine::SdlRenderer throughSdl(sdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    throughSdl.Render(backend->presented(), SDL_Rect{0, 0, 720, 1280});
    // SDL may hold drawing commands back in a batch; without the flush the surface could be read
    // before they are carried out.
    SDL_RenderFlush(sdl);
    ASSERT_FALSE(throughSdl.drawsDirectly());
    CheckKnownTemplate();
}

// Runs once for each way of drawing, so both must give these exact colours. Template positions
// count from the centre (360, 640) with y upwards: the veil at (-200, 340) has its centre at pixel
// (160, 300).
void SdlPixelTest::CheckKnownTemplate() {
    EXPECT_EQ(Pixel(5, 1275), 0x0000FFFFu) << "the camera's clear colour";
    EXPECT_EQ(Pixel(600, 300), 0xFF0000FFu) << "the red panel, y 40..640 from the top";
    // Alpha 0.5 becomes 128 of 255. Over red, green and blue rise from 0 to 255 * 128 / 255 = 128,
    // which is 0x80, while red stays at 255.
    EXPECT_EQ(Pixel(160, 300), 0xFF8080FFu) << "half-transparent white over red";
    // The bar is 400 wide and spans x 160..560. Filled by 0.5 from the left it is green up to 360,
    // so 200 lies inside the fill and 500 beyond it.
    EXPECT_EQ(Pixel(200, 640), 0x00FF00FFu) << "the bar's filled half";
    EXPECT_EQ(Pixel(500, 640), 0x0000FFFFu) << "the bar's empty half";
    // The turned square: its centre is yellow, and so is a point beyond its unturned edge along a diagonal.
    EXPECT_EQ(Pixel(560, 940), 0xFFFF00FFu);
    // Half the diagonal of a 100-pixel square is about 70.7, so 65 above the centre is inside the
    // turned square though the unturned edge is at 50.
    EXPECT_EQ(Pixel(560, 940 - 65), 0xFFFF00FFu);
    // At 45 degrees a point is inside while its two offsets add up to less than about 70.7; here
    // they make 90.
    EXPECT_EQ(Pixel(560 + 45, 940 - 45), 0x0000FFFFu) << "the unturned square's corner is empty";
    // The text sits at the left of its box (x 60..660, y 1090..1190): ink near the left, none on the right.
    int inkLeft = 0, inkRight = 0;
    // Counts whatever isn't pure background, soft glyph edges included, split at the middle of the
    // box. Text centred or aligned to the right would leave ink past x 360.
    for (int y = 1090; y < 1190; ++y)
        for (int x = 60; x < 660; ++x)
            if (Pixel(x, y) != 0x0000FFFFu) (x < 360 ? inkLeft : inkRight)++;
    EXPECT_GT(inkLeft, 500);
    EXPECT_EQ(inkRight, 0);
}

TEST_F(SdlPixelTest, SlicedBordersKeepTheirPixels) {
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto tex = engine::Texture::Create("frame", 32, 32, 0xFFFFFFFF);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 8 || y < 8 || x >= 24 || y >= 24) {
                // Blackens the three colour bytes and keeps alpha at 255, giving an opaque black
                // rim 8 pixels wide around a white middle of 16.
                uint8_t* p = &tex->pixels[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4];
                p[0] = p[1] = p[2] = 0;
            }
    auto sprite = engine::SpriteOfTexture(tex);
    for (float& b : sprite->border) b = 8;
    // The same sprite is drawn in both modes at the same size, so a difference between the two can
    // come only from the type.
    for (auto [name, type, x] : {std::tuple{"Sliced", engine::Image::Type::Sliced, -180.0f}, std::tuple{"Simple", engine::Image::Type::Simple, 180.0f}}) {
        auto* go = engine::GameObject::CreateUI(name, &canvas->transform());
        go->rectTransform()->anchoredPosition = {x, 0};
        go->rectTransform()->sizeDelta = {320, 160};
        auto* img = go->AddComponent<engine::Image>();
        img->sprite = sprite;
        img->type = type;
    }
    Draw();
    // Both span x 20..340 / 380..700 and y 560..720. Twelve pixels in, the sliced one is past its
    // 8-pixel rim; the stretched one's rim is 80 pixels wide.
    EXPECT_EQ(Pixel(20 + 3, 640), 0x000000FFu);
    // A stretched rim would still be black here, so white shows that the border kept its own
    // width; the next check does the same from the top edge.
    EXPECT_EQ(Pixel(20 + 12, 640), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(180, 560 + 12), 0xFFFFFFFFu);
    // 320 / 32 stretches the simple image ten times across, so its 8-pixel rim reaches x 460 and
    // 392 is still black.
    EXPECT_EQ(Pixel(380 + 12, 640), 0x000000FFu);
    EXPECT_EQ(Pixel(540, 640), 0xFFFFFFFFu);
}

// A large translucent image is faded as it is drawn, from one copy at full alpha; a small one has its
// alpha baked into its copy. Either way every pixel is what the baked copy gives, at every step of a
// fade (so the one copy is not reused stale), over the straight 8-bit blend.
TEST_F(SdlPixelTest, FadingImagesDrawExactlyAsTheirBakedCopies) {
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* camera = canvas->AddComponent<engine::Camera>();
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    // The camera's colour in 8 bits: 0.2, 0.4 and 0.6 of 255. The expected pixels are blended over
    // these, so the two must be changed together.
    const int bg[3] = {51, 102, 153};
    // Texture-sized images (no stretching), random pixels with every kind of alpha; widths that are
    // not a multiple of four leave a tail past the four-pixel steps.
    uint32_t seed = 12345;
    // A small generator with a fixed seed: the unsigned product wraps at 32 bits, and each run
    // gets the same pixels.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    struct Sized {
        const char* name;
        int w, h;
        float x;
        std::shared_ptr<engine::Texture> tex;
        engine::Image* img = nullptr;
    };
    // Both widths leave 2 when divided by four: 302 = 75 * 4 + 2 and 62 = 15 * 4 + 2.
    Sized sizes[] = {{"Large", 302, 200, -150, nullptr}, {"Small", 62, 40, 250, nullptr}};
    for (Sized& z : sizes) {
        z.tex = engine::Texture::Create(z.name, z.w, z.h, 0);
        for (size_t i = 0; i < z.tex->pixels.size(); i += 4) {
            // The upper bits are used because the low bits of such a generator repeat quickly. The
            // kind is 0 to 7: 0 makes a clear pixel, 1 a solid one, and the other six take a
            // random alpha.
            const uint32_t v = next() >> 8, kind = next() >> 29;
            z.tex->pixels[i] = static_cast<uint8_t>(v);
            z.tex->pixels[i + 1] = static_cast<uint8_t>(v >> 8);
            z.tex->pixels[i + 2] = static_cast<uint8_t>(v >> 16);
            z.tex->pixels[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(next() >> 24);
        }
        auto* go = engine::GameObject::CreateUI(z.name, &canvas->transform());
        go->rectTransform()->anchoredPosition = {z.x, 0};
        // The size equals the texture's, so one texel falls on one pixel and the expected colour
        // can be worked out without any filtering.
        go->rectTransform()->sizeDelta = {static_cast<float>(z.w), static_cast<float>(z.h)};
        z.img = go->AddComponent<engine::Image>();
        z.img->sprite = engine::SpriteOfTexture(z.tex);
    }
    // Integer blend of colour c over d; adding 127 before dividing rounds to the nearest value.
    // Colour 255 at alpha 64 over 51 gives (16320 + 9741 + 127) / 255 = 102.
    auto over = [](int d, int c, int a) { return (c * a + d * (255 - a) + 127) / 255; };
    // The steps run on the same objects and renderer, from solid to almost gone, so a copy kept
    // from an earlier step would show up as wrong pixels.
    for (int fade : {255, 191, 128, 37, 1}) {
        SCOPED_TRACE(fade);
        for (Sized& z : sizes) z.img->SetColor({1, 1, 1, static_cast<float>(fade) / 255.0f});
        Draw();
        for (const Sized& z : sizes) {
            SCOPED_TRACE(z.name);
            // Top left corner of the image on the surface: the large one starts at 360 - 150 - 151
            // = 59 across and 640 - 100 = 540 down.
            const int left = 360 + static_cast<int>(z.x) - z.w / 2, top = 640 - z.h / 2;
            int wrong = 0;
            for (int y = 0; y < z.h; ++y)
                for (int x = 0; x < z.w; ++x) {
                    const uint8_t* t = &z.tex->pixels[(static_cast<size_t>(y) * static_cast<size_t>(z.w) + static_cast<size_t>(x)) * 4];
                    // The fade is multiplied into the texel's alpha and rounded first, and the
                    // blend rounds again after that. Doing it in one step could differ by one:
                    // alpha 200 at fade 128 becomes exactly 100 here.
                    const int a = (t[3] * fade + 127) / 255;
                    const uint32_t want = (static_cast<uint32_t>(over(bg[0], t[0], a)) << 24) |
                                          (static_cast<uint32_t>(over(bg[1], t[1], a)) << 16) |
                                          (static_cast<uint32_t>(over(bg[2], t[2], a)) << 8) | 0xFF;
                    // The counter moves on wrong pixels alone, so the first three are printed in
                    // full and the rest are just counted.
                    if (Pixel(left + x, top + y) != want && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << Pixel(left + x, top + y) << " not " << want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Flat translucent layers stacked over one rectangle are laid in one pass: the result matches laying
// them one by one (within a step of rounding), and whatever is drawn between them stays in order.
TEST_F(SdlPixelTest, StackedVeilsMatchOneByOneAndKeepTheirOrder) {
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto white = engine::SpriteOfTexture(engine::Texture::Create("White", 4, 4, 0xFFFFFFFF));
    // Children are drawn in the order they are added, so the order of the calls below is the
    // stacking order.
    auto layer = [&](const char* name, engine::Vector2 size, engine::Color c) {
        auto* go = engine::GameObject::CreateUI(name, &canvas->transform());
        go->rectTransform()->sizeDelta = size;
        auto* img = go->AddComponent<engine::Image>();
        img->sprite = white;
        img->SetColor(c);
    };
    layer("Back", {720, 1280}, {0.2f, 0.4f, 0.8f, 1});
    layer("Veil0", {720, 1280}, {1, 1, 1, 0.25f});
    layer("Veil1", {720, 1280}, {1, 0, 0, 0.25f});
    layer("Mark", {100, 100}, {0, 1, 0, 1});  // between the veils: under Veil2 only
    layer("Veil2", {720, 1280}, {0, 0, 0, 0.5f});
    Draw();
    // One by one: 8-bit Over with rounding.
    auto over = [](int d, int c, int a) { return (c * a + d * (255 - a) + 127) / 255; };
    int r = 51, g = 102, b = 204;
    // The fractions 0.25 and 0.5 become alpha 64 and 128. From (51, 102, 204) the white veil gives
    // (102, 140, 217), the red one (140, 105, 163), and the black one in wantOut (70, 52, 81).
    r = over(r, 255, 64), g = over(g, 255, 64), b = over(b, 255, 64);
    r = over(r, 255, 64), g = over(g, 0, 64), b = over(b, 0, 64);
    const int wantOut[3] = {over(r, 0, 128), over(g, 0, 128), over(b, 0, 128)};
    // The mark is opaque, so what lies beneath it drops out and pure green goes under the last
    // veil: (0, 127, 0). Drawn after that veil it would stay at 255; drawn before the others it
    // would take on their tint.
    const int wantMark[3] = {over(0, 0, 128), over(255, 0, 128), over(0, 0, 128)};
    // (20, 20) is clear of the mark, and (360, 640) is its centre.
    for (auto [x, y, want] : {std::tuple{20, 20, wantOut}, std::tuple{360, 640, wantMark}}) {
        uint32_t p = Pixel(x, y);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(static_cast<int>((p >> (24 - 8 * ch)) & 0xFF), want[ch], 2) << "channel " << ch << " at " << x << "," << y;
    }
}

// A battle's layers: a still background (an opaque sky, a translucent layer, a text, a radial ring, a
// flat veil) with specks moving, coming and going among them, and large tiles moving over it all. From
// the third frame on the background comes from the renderer's still picture; every frame must match,
// pixel for pixel, one drawn whole by a renderer that has kept nothing.
TEST_F(SdlPixelTest, FramesOverTheStillPictureMatchWholeFrames) {
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto pattern = [](const char* name, int w, int h, int seed) {
        auto tex = engine::Texture::Create(name, w, h, 0xFFFFFFFF);
        for (int i = 0; i < w * h; ++i) {
            uint8_t* p = &tex->pixels[static_cast<size_t>(i) * 4];
            const int x = i % w, y = i / w;
            p[0] = static_cast<uint8_t>(x * 7 + seed), p[1] = static_cast<uint8_t>(y * 5), p[2] = static_cast<uint8_t>(seed * 31);
            // A third of the pixels are fully clear and the rest vary in alpha, so the layers
            // below keep showing through.
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : (x * y + seed) % 256);
        }
        return engine::SpriteOfTexture(tex);
    };
    auto add = [&](const char* name, engine::Vector2 size, engine::Vector2 at) {
        auto* go = engine::GameObject::CreateUI(name, &canvas->transform());
        go->rectTransform()->sizeDelta = size;
        go->rectTransform()->anchoredPosition = at;
        return go;
    };
    add("Sky", {720, 1280}, {0, 0})->AddComponent<engine::Image>()->SetColor({0.1f, 0.2f, 0.4f, 1});
    add("Stars", {720, 1280}, {0, 0})->AddComponent<engine::Image>()->sprite = pattern("stars", 37, 61, 3);
    // The specks sit in the list between the stars and the ring, so the moving objects interrupt
    // the run of still ones rather than simply following it.
    std::vector<engine::GameObject*> specks;
    for (int i = 0; i < 12; ++i) {
        specks.push_back(add("Speck", {9, 7}, {-300.0f + 50.0f * static_cast<float>(i), -400}));
        specks.back()->AddComponent<engine::Image>()->sprite = pattern("speck", 5, 5, i);
    }
    auto* ring = add("Ring", {120, 120}, {200, 300})->AddComponent<engine::Image>();
    ring->sprite = pattern("ring", 12, 12, 9);
    ring->type = engine::Image::Type::Filled;
    ring->fillMethod = engine::Image::FillMethod::Radial360;
    ring->SetFillAmount(0.6f);
    auto* label = add("Label", {500, 100}, {0, 500})->AddComponent<engine::Text>();
    label->SetText("STILL");
    label->fontSize = 60;
    add("Veil", {720, 1280}, {0, 0})->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.45f});
    std::vector<engine::GameObject*> tiles;
    for (int i = 0; i < 4; ++i) {
        tiles.push_back(add("Tile", {170, 314}, {-270.0f + 180.0f * static_cast<float>(i), 0}));
        tiles.back()->AddComponent<engine::Image>()->sprite = pattern("tile", 17, 31, 20 + i);
    }
    SDL_Surface* fresh = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(fresh);
    for (int frame = 0; frame < 7; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Three speeds, 3.7, 7.4 and 11.1 pixels a frame, so the specks land between pixels and
        // drift apart from one another.
        for (size_t i = 0; i < specks.size(); ++i)
            specks[i]->rectTransform()->anchoredPosition.y += 3.7f * static_cast<float>(i % 3 + 1);
        if (frame == 3) specks[4]->SetActive(false);  // the rest of the list shifts
        if (frame == 5) specks[4]->SetActive(true);
        for (auto* t : tiles) t->rectTransform()->anchoredPosition.y -= 41.3f;
        Draw();
        if (frame >= 2) {
            // Five objects below the tiles stay unchanged: sky, stars, ring, label and veil.
            // Without this check the comparison would also pass if the still picture were never
            // used.
            EXPECT_GT(renderer->stillLayers(), 4) << "the background came from the still picture";
        }
        // A new renderer for each frame has no earlier frames to draw on, which the zero count
        // below confirms. Both renderers are handed the same draw list.
        SDL_Renderer* freshSdl = SDL_CreateSoftwareRenderer(fresh);
        ASSERT_TRUE(freshSdl);
        {
            // The block ends the renderer's life before the SDL renderer it uses is destroyed.
            engine::SdlRenderer whole(freshSdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fresh);
            whole.Render(backend->presented(), SDL_Rect{0, 0, 720, 1280});
            EXPECT_EQ(whole.stillLayers(), 0);
        }
        SDL_DestroyRenderer(freshSdl);
        int differ = 0;
        // Compares row by row because either surface may have padding after its 720 * 4 bytes of
        // pixels.
        for (int y = 0; y < 1280; ++y)
            differ += std::memcmp(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                                  static_cast<const uint8_t*>(fresh->pixels) + y * fresh->pitch, 720 * 4) != 0;
        EXPECT_EQ(differ, 0) << "rows that differ from the whole frame";
    }
    SDL_FreeSurface(fresh);
}

// An image drawn by its alpha runs gives exactly the pixels of blending it one pixel at a time, wherever
// it lands (off the edges, clipped through the middle of a run).
TEST(SoftwareBlendTest, AlphaRunsDrawEveryPixelAsBlendingItWould) {
    std::mt19937 rng(13);
    // Wider than the 256-pixel target, so even when drawn at 0, 0 the image runs off the right
    // edge.
    const int w = 300, h = 24;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch);
        // The inner loop moves x on. A stretch is at least one pixel long, so the row always gets
        // finished.
        for (int x = 0; x < w;) {
            // Stretches of clear, solid and translucent pixels, long and short, in random order.
            const int kind = static_cast<int>(rng() % 3), len = static_cast<int>(1 + rng() % (rng() % 2 ? 5 : 60));
            for (int k = 0; k < len && x < w; ++k, ++x) {
                // Translucent pixels take 1 to 254, leaving 0 and 255 to the clear and solid
                // kinds.
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
                // Clear pixels get a random colour too, so drawing one by mistake would change the
                // target.
                row[x] = (a << 24) | (rng() & 0xFFFFFFu);
            }
        }
    }
    // Found once for the whole image and used for all placements below; clipping has to be worked
    // out against the runs at drawing time.
    const engine::AlphaRuns runs = engine::FindAlphaRuns(src);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* before = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(target && before);
    struct Case {
        int x, y;
        SDL_Rect clip;
    };
    // In turn: at the origin, off the left and top edges, off the bottom where 14 of the 24 rows
    // fit, inside a small clip, and far off to the left, where the clip at x 5 makes drawing start
    // at source column 125.
    for (const Case& c : {Case{0, 0, {0, 0, 256, 64}}, Case{-37, -5, {0, 0, 256, 64}}, Case{-3, 50, {0, 0, 256, 64}},
                          Case{10, 20, {41, 22, 97, 9}}, Case{-120, 3, {5, 0, 200, 64}}}) {
        for (int i = 0; i < before->w * before->h; ++i) static_cast<uint32_t*>(before->pixels)[i] = 0xFF000000u | (rng() & 0xFFFFFFu);
        // The untouched background stays in before, since the expected colours need what was there
        // prior to the blend.
        SDL_BlitSurface(before, nullptr, target, nullptr);
        engine::BlendSurfaceRuns(target, c.clip, src, runs, c.x, c.y);
        int wrong = 0;
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x) {
                const uint32_t d = static_cast<const uint32_t*>(before->pixels)[y * before->w + x];
                uint32_t want = d;
                // A pixel may change only if it lies inside the clip and also falls on the image;
                // elsewhere the old value must still be there.
                const bool inside = x >= c.clip.x && x < c.clip.x + c.clip.w && y >= c.clip.y && y < c.clip.y + c.clip.h &&
                                    x - c.x >= 0 && x - c.x < w && y - c.y >= 0 && y - c.y < h;
                if (inside) {
                    const uint32_t s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (y - c.y) * src->pitch)[x - c.x];
                    const uint32_t a = s >> 24;
                    want = 0xFF000000u;
                    // Shifts 0, 8 and 16 cover the three colour channels, and alpha stays solid.
                    // The one formula fits all kinds: alpha 0 gives back the old value and alpha
                    // 255 the source, so runs that skip or copy must agree with it.
                    for (int ch = 0; ch < 24; ch += 8)
                        want |= ((((s >> ch) & 0xFF) * a + ((d >> ch) & 0xFF) * (255 - a) + 127) / 255) << ch;
                }
                if (static_cast<const uint32_t*>(target->pixels)[y * target->w + x] != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "drawn at " << c.x << "," << c.y;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(target);
    SDL_FreeSurface(before);
}

}  // namespace
