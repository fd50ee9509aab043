// Endless decorations come to rest while nobody touches the game, so the window stops drawing, and
// start again at the first input: the SDL backend offscreen, input pushed as SDL events, frames on a
// clock that moves only when the backend waits.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "ui/anim/IdleSettle.h"
#include "ui/anim/ScaleTween.h"

namespace {

using namespace engine;

// Time stands still while frames compute and moves only by what is waited. The floor of 1e-6 makes
// a wait of zero or a negative length still move time on, so a loop that waits for a moment gets
// there.
class StepClock : public SdlClock {
public:
    double Now() override { return t_; }
    void Wait(double seconds) override { t_ += std::max(seconds, 1e-6); }

private:
    double t_ = 3;
};

// Builds a canvas with one pulsing image and an IdleSettle on the same object, then counts
// presented frames to tell motion from rest.
class IdleSettleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value that is already set in the environment, so a run can
        // choose another driver from outside.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SdlOptions opt;
        opt.offscreen = true;
        opt.audio = false;
        auto b = CreateSdlBackend(opt);
        ASSERT_TRUE(b);
        // The raw pointer is taken before the backend moves into the engine, which owns it from
        // then on. It is valid until eng is reset in TearDown.
        sdl = static_cast<SdlBackend*>(b.get());
        sdl->SetClock(std::make_unique<StepClock>());
        eng = std::make_unique<Engine>(std::move(b));
        // At 60 frames a second the frame counts below read as time: 120 frames are the two quiet
        // seconds, 30 frames are one pass of the pulse.
        eng->targetFrameRate = 60;
        auto* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        auto* glow = GameObject::CreateUI("Glow", &canvas->transform());
        glow->rectTransform()->sizeDelta = {200, 90};
        glow->AddComponent<Image>()->SetColor({1, 1, 1, 0.4f});
        pulse = glow->AddComponent<game::ScaleTween>();
        // Looping and ping-pong together give an endless 0.9 to 1.1 and back. One pass takes 0.5
        // s, so the scale is back at its start after each full second.
        pulse->loop = pulse->pingPang = true;
        pulse->duration = 0.5f;
        pulse->from = {0.9f, 0.9f, 1};
        pulse->to = {1.1f, 1.1f, 1};
        pulse->Play();
        settle = glow->AddComponent<game::IdleSettle>();
        settle->seconds = 2;
    }
    void TearDown() override { eng.reset(); }

    // Returns how many of the given frames were really presented, as a difference of the running
    // count. It also serves just to let time pass when the result is ignored.
    int PresentsOver(int frames) {
        int before = sdl->presentCount();
        for (int i = 0; i < frames; ++i) eng->Frame();
        return sdl->presentCount() - before;
    }
    float Scale() const { return pulse->transform().localScale().x; }

    SdlBackend* sdl = nullptr;
    std::unique_ptr<Engine> eng;
    game::ScaleTween* pulse = nullptr;
    game::IdleSettle* settle = nullptr;
};

// Rest is checked first, then each kind of input has to wake the pulse from rest. Each case ends
// at rest again, which is the state the next one needs.
TEST_F(IdleSettleTest, ComesToRestWithoutInputAndEveryKindOfInputStartsItAgain) {
    EXPECT_EQ(PresentsOver(60), 60) << "the pulse moves every frame at first";
    // Two seconds of quiet, then at most two passes (a second) back to the start.
    PresentsOver(60 + 90);
    EXPECT_TRUE(settle->settled());
    // With the 60 frames above, 210 frames or 3.5 s have passed. Two quiet seconds and a second
    // for the way back need 180 of them, which leaves 30 to spare.
    EXPECT_EQ(PresentsOver(120), 0) << "at rest the window draws nothing";
    EXPECT_NEAR(Scale(), 0.9f, 1e-4f) << "it rests where it starts";

    struct Case {
        const char* name;
        std::function<void()> push;
    };
    // SDL copies the event into its queue, so pushing the address of the by-value parameter is
    // fine after the lambda returns.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    const Case cases[] = {
        {"mouse moved",
         [&] {
             SDL_Event e{};
             e.type = SDL_MOUSEMOTION;
             e.motion.x = 100 + static_cast<int>(sdl->presentCount() % 50);
             e.motion.y = 300;
             push(e);
         }},
        {"click",
         [&] {
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.button = SDL_BUTTON_LEFT;
             e.button.state = SDL_PRESSED;
             push(e);
             e.type = SDL_MOUSEBUTTONUP;
             e.button.state = SDL_RELEASED;
             push(e);
         }},
        {"key tapped within a frame",
         [&] {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.sym = SDLK_DOWN;
             e.key.keysym.scancode = SDL_SCANCODE_DOWN;
             // Down and up are both queued before the next frame, so the key is no longer held
             // when that frame has read its events. Looking only at held keys would miss the tap.
             push(e);
             e.type = SDL_KEYUP;
             push(e);
         }},
        {"finger",
         [&] {
             SDL_Event e{};
             e.type = SDL_FINGERDOWN;
             e.tfinger.fingerId = 1;
             // SDL gives finger positions as fractions of the window, so 0.5 and 0.5 is its
             // middle.
             e.tfinger.x = e.tfinger.y = 0.5f;
             push(e);
             e.type = SDL_FINGERUP;
             push(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        // The frame that reads the input restarts the pulse; it moves from the next frame on.
        PresentsOver(1);
        EXPECT_FALSE(settle->settled());
        EXPECT_EQ(PresentsOver(30), 30) << "the pulse runs again";
        // Again 210 frames, and the 31 frames since the input come on top, so the quiet time and
        // the way back fit in before the check.
        PresentsOver(120 + 90);
        EXPECT_TRUE(settle->settled());
        EXPECT_EQ(PresentsOver(60), 0);
    }
}

}  // namespace
