// The SDL window draws only when the picture changed: a frame that changed nothing presents nothing,
// each kind of change brings one present, a hidden window draws nothing until it shows again, and the
// renderer keeps one font face for every text size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>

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
        window->SetActive(false);
        auto* sparks = GameObject::Create("Sparks");
        particles = sparks->AddComponent<ParticleSystem>();
        particles->playOnAwake = false;
        Settle();
    }
    void TearDown() override { Close(); }

    // Frames until nothing moves any more (two frames in a row without a present).
    void Settle() {
        for (int quiet = 0, i = 0; quiet < 2 && i < 600; ++i) {
            int before = sdl->presentCount();
            eng->Frame();
            quiet = sdl->presentCount() == before ? quiet + 1 : 0;
        }
    }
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
        EXPECT_EQ(PresentsOver(3), 0) << "and then nothing until the next change";
    }

    // Running animations present every frame while they run, and stop presenting when they end.
    drift->running = true;
    EXPECT_EQ(PresentsOver(5), 5) << "a running tween";
    drift->running = false;
    Settle();
    particles->Emit(5);
    EXPECT_EQ(PresentsOver(3), 3) << "a living particle system";
    Settle();
    EXPECT_EQ(PresentsOver(3), 0) << "particles gone";
}

TEST_F(SdlPresentTest, HiddenWindowDrawsNothingAndCatchesUpWhenShown) {
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    drift->running = true;
    EXPECT_EQ(PresentsOver(5), 0) << "a minimised window draws nothing even while things move";
    drift->running = false;
    eng->Frame();
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(PresentsOver(1), 1) << "the change made while hidden is drawn once shown";
    EXPECT_EQ(PresentsOver(3), 0);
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
    EXPECT_EQ(PresentsOver(1), 1) << "the graph goes away";
    EXPECT_FALSE(sdl->overlayShown());
    EXPECT_EQ(PresentsOver(3), 0);
}

}  // namespace
