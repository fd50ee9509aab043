// The SDL window draws only when the picture changed: a frame that changed nothing presents nothing,
// each kind of change brings one present, a hidden window draws nothing until it shows again, and the
// renderer keeps one font face for every text size; a frame that changed a little draws only the
// changed rectangles, and they make the same picture as drawing the whole frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "support/SdlFlow.h"
#include "engine/assets/Texture.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/Text.h"

namespace {

using namespace engine;

// Moves its object a little every frame while running, as a tween does.
class Drift : public Component {
public:
    // The tests switch this on and off; while it is false Update leaves the transform untouched,
    // so the object causes no present.
    bool running = false;

protected:
    void Update() override {
        if (running) transform().SetLocalPosition(transform().localPosition() + Vector3{1, 0, 0});
    }
};

// The frames step a simulated clock, a whole frame at a time: particles live the same number of
// frames however fast or slow the machine draws.
class SdlPresentTest : public ::testing::Test, public sdlflow::SdlDriver {
protected:
    void SetUp() override {
        Open(SdlOptions{}, std::make_unique<sdlflow::SimulatedClock>());
        // A fatal assertion inside Open returns from Open alone, so SetUp has to stop here itself
        // before it uses an engine that may not exist.
        if (HasFatalFailure()) return;
        auto* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        auto* go = GameObject::CreateUI("Badge", &canvas->transform());
        go->rectTransform()->sizeDelta = {100, 100};
        image = go->AddComponent<Image>();
        drift = go->AddComponent<Drift>();
        auto* label = GameObject::CreateUI("Label", &canvas->transform());
        label->rectTransform()->sizeDelta = {400, 80};
        text = label->AddComponent<Text>();
        text->SetText("Score 100");
        window = GameObject::CreateUI("Window", &canvas->transform());
        window->rectTransform()->sizeDelta = {300, 300};
        window->AddComponent<Image>()->SetColor({0, 0, 1, 1});
        // Starts closed so that a test can open it as a change of its own.
        window->SetActive(false);
        auto* sparks = GameObject::Create("Sparks");
        particles = sparks->AddComponent<ParticleSystem>();
        // Without this the system could start by itself and keep the picture moving; here
        // particles come from an explicit Emit.
        particles->playOnAwake = false;
        // The first frames draw the new objects. They are used up here so that a test counts
        // presents from a quiet picture.
        Settle();
    }
    void TearDown() override { Close(); }

    // Frames until nothing moves any more (two frames in a row without a present).
    void Settle() {
        // A present sets quiet back to 0, so the two still frames must be adjacent: present,
        // still, present, still, still gives 0, 1, 0, 1, 2 and stops after five frames. The cap of
        // 600 ends the loop if something keeps moving, and the caller's next count then shows it.
        for (int quiet = 0, i = 0; quiet < 2 && i < 600; ++i) {
            int before = sdl->presentCount();
            eng->Frame();
            quiet = sdl->presentCount() == before ? quiet + 1 : 0;
        }
    }
    // Works on the difference of a running counter, so presents from earlier steps don't matter.
    int PresentsOver(int frames) {
        int before = sdl->presentCount();
        for (int i = 0; i < frames; ++i) eng->Frame();
        return sdl->presentCount() - before;
    }
    Image* image = nullptr;
    Drift* drift = nullptr;
    Text* text = nullptr;
    GameObject* window = nullptr;
    ParticleSystem* particles = nullptr;
};

TEST_F(SdlPresentTest, NothingChangedPresentsNothingAndEveryKindOfChangePresents) {
    EXPECT_EQ(PresentsOver(5), 0) << "an unchanged picture is not drawn again";
    EXPECT_FALSE(sdl->presentedLastFrame());

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in order on the same objects and leave their changes in place: "window closed"
    // is a change only because "window opened" came before it. The last two touch no object at all
    // and present through the window event alone.
    const Case cases[] = {
        {"transform", [&] { image->transform().SetLocalScale({1.5f, 1.5f, 1}); }},
        {"rectangle field", [&] { image->rectTransform()->anchoredPosition.y += 10; }},
        {"colour", [&] { image->SetColor({1, 0, 0, 1}); }},
        {"alpha", [&] { image->SetAlpha(0.5f); }},
        {"text", [&] { text->SetText("Score 200"); }},
        {"image", [&] { image->sprite = SpriteOfTexture(Texture::Create("dot", 4, 4, 0xFFFFFFFF)); }},
        {"window opened", [&] { window->SetActive(true); }},
        {"window closed", [&] { window->SetActive(false); }},
        {"window uncovered", [&] { WindowEvent(SDL_WINDOWEVENT_EXPOSED); }},
        {"window resized", [&] { WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(PresentsOver(1), 1);
        EXPECT_TRUE(sdl->presentedLastFrame());
        // Guards against a change that stays marked as new and would be drawn again on later
        // frames.
        EXPECT_EQ(PresentsOver(3), 0) << "and then nothing until the next change";
    }

    // Running animations present every frame while they run, and stop presenting when they end.
    drift->running = true;
    EXPECT_EQ(PresentsOver(5), 5) << "a running tween";
    drift->running = false;
    Settle();
    particles->Emit(5);
    // The five particles have to outlive these three frames, which the simulated clock makes
    // repeatable.
    EXPECT_EQ(PresentsOver(3), 3) << "a living particle system";
    Settle();
    EXPECT_EQ(PresentsOver(3), 0) << "particles gone";
}

TEST_F(SdlPresentTest, HiddenWindowDrawsNothingAndCatchesUpWhenShown) {
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    drift->running = true;
    EXPECT_EQ(PresentsOver(5), 0) << "a minimised window draws nothing even while things move";
    drift->running = false;
    // One more hidden frame with the drift stopped, so the present after the restore comes from
    // the movement made while hidden and not from a new one.
    eng->Frame();
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(PresentsOver(1), 1) << "the change made while hidden is drawn once shown";
    EXPECT_EQ(PresentsOver(3), 0);
    // Hiding is a separate event from minimising and has to stop drawing in the same way; the
    // colour set meanwhile must wait for SHOWN.
    WindowEvent(SDL_WINDOWEVENT_HIDDEN);
    image->SetColor({0, 1, 0, 1});
    EXPECT_EQ(PresentsOver(3), 0);
    WindowEvent(SDL_WINDOWEVENT_SHOWN);
    EXPECT_EQ(PresentsOver(1), 1);
}

TEST_F(SdlPresentTest, FrameTimeOverlayPresentsWhileShownAndOneFontServesEverySize) {
    for (int size : {12, 24, 40, 80}) {
        GameObject* go = GameObject::CreateUI("T" + std::to_string(size), &text->transform());
        go->rectTransform()->sizeDelta = {600, 100};
        auto* t = go->AddComponent<Text>();
        t->SetText("Size " + std::to_string(size));
        t->fontSize = size;
    }
    // Four labels added between two frames are still one changed picture, hence one present.
    EXPECT_EQ(PresentsOver(1), 1);
    EXPECT_EQ(sdl->renderer()->openFonts(), 1) << "texts of four sizes and one open face";

    auto pressF3 = [&] {
        Key(SDLK_F3, true);
        Key(SDLK_F3, false);
    };
    pressF3();
    EXPECT_EQ(PresentsOver(4), 4) << "the frame-time graph moves every frame";
    EXPECT_TRUE(sdl->overlayShown());
    pressF3();
    // Taking the graph off the screen is itself a change and needs one last present to erase it.
    EXPECT_EQ(PresentsOver(1), 1) << "the graph goes away";
    EXPECT_FALSE(sdl->overlayShown());
    EXPECT_EQ(PresentsOver(3), 0);
}

// A texture whose pixels all differ, so a misplaced or rescaled copy shows.
std::shared_ptr<Texture> Gradient(const std::string& name, int w, int h) {
    auto t = Texture::Create(name, w, h, 0xFFFFFFFFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four bytes per pixel, rows stored one after another: in a texture 24 wide, pixel (2,
            // 1) starts at byte (24 + 2) * 4 = 104.
            uint8_t* p = &t->pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            // The cast wraps past 255: in the 24×24 texture the last pixel gives 46 * 7 = 322,
            // stored as 66.
            p[2] = static_cast<uint8_t>((x + y) * 7);
            // The remainder is at most 135, so alpha stays within 120 to 255: no pixel is fully
            // clear, and what lies below shows through many of them.
            p[3] = static_cast<uint8_t>(120 + (x * y) % 136);
        }
    return t;
}

TEST_F(SdlPresentTest, ChangedRectanglesDrawTheSamePictureAsAWholeFrame) {
    // Layers like a menu's: translucent veils over the whole screen, a sliced panel over the badge, a
    // turned image, a radial countdown and a text, all overlapping something.
    auto* canvas = image->transform().parent()->gameObject();
    auto add = [&](const char* name, Vector2 size, Vector2 at) {
        GameObject* go = GameObject::CreateUI(name, &canvas->transform());
        go->rectTransform()->sizeDelta = size;
        go->rectTransform()->anchoredPosition = at;
        return go->AddComponent<Image>();
    };
    std::vector<Image*> veils;
    for (int i = 0; i < 2; ++i) {
        veils.push_back(add("Veil", {2000, 2000}, {0, 0}));
        veils.back()->SetColor({0.2f, 0.1f * static_cast<float>(i), 0.5f, 0.3f});
    }
    Image* panel = add("Panel", {260, 140}, {20, 10});
    auto sliced = SpriteOfTexture(Gradient("panel", 24, 24));
    // Three equal bands of 8 pixels across the 24-pixel texture: rim, middle, rim.
    for (float& b : sliced->border) b = 8;
    panel->sprite = sliced;
    panel->type = Image::Type::Sliced;
    panel->SetColor({1, 1, 1, 0.7f});
    Image* turned = add("Turned", {90, 40}, {-120, 160});
    turned->sprite = SpriteOfTexture(Gradient("turned", 16, 8));
    turned->transform().SetRotationZ(20);
    Image* ring = add("Ring", {80, 80}, {130, -150});
    ring->sprite = SpriteOfTexture(Gradient("ring", 12, 12));
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->SetFillAmount(0.6f);
    image->sprite = SpriteOfTexture(Gradient("badge", 10, 10));
    image->transform().SetAsLastSibling();
    Settle();

    SDL_Renderer* r = sdl->renderer()->sdl();
    // Copies the viewport out as 32-bit pixels, so a picture can be kept while the next frame is
    // drawn. It checks with EXPECT because a fatal gtest assertion can't be used in a function
    // that returns a value.
    auto pixels = [&] {
        const SDL_Rect& vp = sdl->viewport();
        std::vector<uint32_t> out(static_cast<size_t>(vp.w) * vp.h);
        EXPECT_EQ(SDL_RenderReadPixels(r, &vp, SDL_PIXELFORMAT_RGBA32, out.data(), vp.w * 4), 0) << SDL_GetError();
        return out;
    };
    const long long screen = static_cast<long long>(sdl->viewport().w) * sdl->viewport().h;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The changes add up from case to case: "off it again" moves the badge away from where the
    // case before it put it. The fractional offsets and scales put edges between pixels, where a
    // rectangle rounded too tightly would leave old pixels behind.
    const Case cases[] = {
        {"moved by a fraction of a pixel", [&] { image->rectTransform()->anchoredPosition.x += 7.3f; }},
        {"scaled", [&] { image->transform().SetLocalScale({1.27f, 0.81f, 1}); }},
        {"colour under a sliced panel", [&] { image->SetColor({0.3f, 1, 0.6f, 0.8f}); }},
        {"panel moved", [&] { panel->rectTransform()->anchoredPosition.y -= 13.5f; }},
        {"turned further", [&] { turned->transform().SetRotationZ(33); }},
        {"over part of the turned image", [&] { image->rectTransform()->anchoredPosition = {-60.4f, 171.2f}; }},
        {"off it again", [&] { image->rectTransform()->anchoredPosition = {-31.7f, 190.6f}; }},
        {"countdown ran on", [&] { ring->SetFillAmount(0.35f); }},
        {"text", [&] { text->SetText("Score 12345"); }},
        {"window opened", [&] { window->SetActive(true); }},
        {"window closed", [&] { window->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ASSERT_EQ(PresentsOver(1), 1);
        const std::vector<SDL_Rect>* rects = sdl->renderer()->changedRects();
        // A null pointer stands for a frame drawn whole, so it has to be ruled out before the
        // rectangles are read.
        ASSERT_NE(rects, nullptr) << "drawn whole";
        long long area = 0;
        // Overlapping rectangles would count twice, so the sum is never less than the area really
        // covered and the limit below stays strict.
        for (const SDL_Rect& d : *rects) area += static_cast<long long>(d.w) * d.h;
        EXPECT_GT(area, 0);
        // Less than a quarter of the screen: for a 720×1280 viewport that is under 230400 of
        // 921600 pixels.
        EXPECT_LT(area * 4, screen) << "a small change redraws a small part";
        // Must be taken before the next frame, which draws over the same pixels.
        const std::vector<uint32_t> changed = pixels();
        WindowEvent(SDL_WINDOWEVENT_EXPOSED);  // the next frame is drawn whole
        ASSERT_EQ(PresentsOver(1), 1);
        EXPECT_EQ(sdl->renderer()->changedRects(), nullptr);
        const std::vector<uint32_t> whole = pixels();
        size_t differ = 0;
        // Adds 1 for a pixel that differs in any channel, so a failure reports how many are off.
        for (size_t i = 0; i < whole.size(); ++i) differ += changed[i] != whole[i];
        EXPECT_EQ(differ, 0u) << "pixels that differ from the whole frame";
    }

    // Changing most of the picture draws it whole.
    veils.front()->SetAlpha(0.5f);
    ASSERT_EQ(PresentsOver(1), 1);
    // The veil spans the whole screen, so its fade touches every pixel and there is no small part
    // to redraw.
    EXPECT_EQ(sdl->renderer()->changedRects(), nullptr);
}

}  // namespace
