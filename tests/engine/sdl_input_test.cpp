// Recorded SDL events turned into the frame's touches, keys and application events.
#include <gtest/gtest.h>

#include <SDL.h>

#include "EngineFixture.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/GameObject.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;

SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMove(int x, int y, bool held, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event Key(bool down, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    // Where the key sits on a US keyboard: the lane keys are taken by place, the rest by name.
    if (key >= SDLK_a && key <= SDLK_z) e.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_a));
    else if (key == SDLK_ESCAPE) e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    else if (key == SDLK_F11) e.key.keysym.scancode = SDL_SCANCODE_F11;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class Recorder : public engine::Component {
public:
    std::vector<std::string> events;
protected:
    void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
};

class SdlInputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A 1000×1280 window shows a 720×1280 viewport with bars of 140 pixels each side.
        in.SetViewport(engine::SdlBackend::FitViewport(1000, 1280), 1000, 1280, 1000, 1280);
    }
    std::vector<engine::Touch> Frame() {
        in.Flush(state, eng.get());
        return state.touches;
    }
    engine::SdlInputTranslator in;
    engine::InputState state;
};

TEST(SdlViewportTest, LetterboxKeepsAnExactNineBySixteen) {
    struct Case {
        int w, h;
        SDL_Rect expected;
    };
    for (Case c : {Case{720, 1280, {0, 0, 720, 1280}}, Case{1280, 720, {437, 0, 405, 720}}, Case{1000, 1000, {221, 4, 558, 992}},
                   Case{450, 800, {0, 0, 450, 800}}, Case{5, 5, {0, 0, 5, 5}}}) {
        SDL_Rect r = engine::SdlBackend::FitViewport(c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.expected.h) << c.w << "x" << c.h;
        if (c.w >= 9) {
            EXPECT_EQ(r.w * 16, r.h * 9) << "the game sees the aspect it was made for";
        }
    }
}

TEST_F(SdlInputTest, MouseIsFingerZeroAndTouchMadeMouseIsDropped) {
    in.Handle(MouseButton(true, 240, 280));
    auto t = Frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].fingerId, engine::SdlInputTranslator::MOUSE_TOUCH_ID);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[0].position, (Vector2{100, 1000})) << "viewport pixels from the bottom left";
    EXPECT_TRUE(state.mouseDown[0]);
    in.Handle(MouseMove(250, 290, true));
    t = Frame();
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    EXPECT_EQ(t[0].deltaPosition, (Vector2{10, -10}));
    t = Frame();
    EXPECT_EQ(t[0].phase, TouchPhase::Stationary);
    in.Handle(MouseButton(false, 250, 290));
    t = Frame();
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame().empty());
    // What SDL makes from a touch never shows as a second finger.
    in.Handle(MouseButton(true, 400, 400, SDL_TOUCH_MOUSEID));
    in.Handle(MouseMove(410, 400, true, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(Frame().empty());
    // A press in the letterbox is not a touch on the game.
    in.Handle(MouseButton(true, 50, 400));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(SdlInputTest, QuickTapsAreNeverLost) {
    in.Handle(MouseButton(true, 500, 640));
    in.Handle(MouseButton(false, 500, 640));
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Began);
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Ended);
    // Pressed again before its end was shown: the end first, then a new press.
    in.Handle(MouseButton(true, 500, 640));
    Frame();
    in.Handle(MouseButton(false, 500, 640));
    in.Handle(MouseButton(true, 520, 640));
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Ended);
    auto t = Frame();
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[0].position.x, 380);
}

TEST_F(SdlInputTest, TouchFingersGetSmallStableIds) {
    const SDL_FingerID a = 0x7FFF0001, b = 0x12345678, c = 99;
    in.Handle(Finger(SDL_FINGERDOWN, a, 0.5f, 0.5f));
    in.Handle(Finger(SDL_FINGERDOWN, b, 0.3f, 0.25f));
    auto t = Frame();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].fingerId, 1);
    EXPECT_EQ(t[1].fingerId, 2);
    EXPECT_EQ(t[1].position, (Vector2{160, 960}));
    in.Handle(Finger(SDL_FINGERUP, a, 0.5f, 0.5f));
    Frame();
    Frame();
    // The freed id goes to the next finger; the held one keeps its own.
    in.Handle(Finger(SDL_FINGERDOWN, c, 0.6f, 0.5f));
    in.Handle(Finger(SDL_FINGERMOTION, b, 0.35f, 0.25f));
    t = Frame();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].fingerId, 1);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[1].fingerId, 2);
    EXPECT_EQ(t[1].phase, TouchPhase::Moved);
    for (auto& touch : t) EXPECT_LT(touch.fingerId, 100) << "below the battle's automatic touch ids";
    // The mouse and a touch at once are two fingers.
    in.Handle(MouseButton(true, 500, 100));
    EXPECT_EQ(Frame().size(), 3u);
}

TEST_F(SdlInputTest, LaneKeysPressAtTheJudgeLine) {
    eng->laneKeyLine = 0.25f;
    in.Handle(Key(true, SDLK_d));
    in.Handle(Key(true, SDLK_k));
    in.Handle(Key(true, SDLK_k, true));  // key repeat is no new press
    auto t = Frame();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].fingerId, 90);
    EXPECT_EQ(t[0].position, (Vector2{90, 320}));
    EXPECT_EQ(t[1].fingerId, 93);
    EXPECT_EQ(t[1].position, (Vector2{630, 320}));
    // A lane key is only the lane; a window choosing a binding sees it by its place.
    EXPECT_FALSE(state.keysDown[static_cast<int>(engine::KeyCode::D)]);
    EXPECT_EQ(state.scancodesDown, (std::vector<int>{SDL_SCANCODE_D, SDL_SCANCODE_K}));
    in.Handle(Key(false, SDLK_d));
    t = Frame();
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    EXPECT_EQ(t[1].phase, TouchPhase::Stationary);
    EXPECT_TRUE(state.scancodesDown.empty());
}

TEST_F(SdlInputTest, LaneKeysGoByPlaceAndGamepadButtonsByBinding) {
    // The key where a US keyboard has D, whatever this layout prints on it, plays lane 1; a D elsewhere does not.
    SDL_Event placeD = Key(true, SDLK_s);
    placeD.key.keysym.scancode = SDL_SCANCODE_D;
    in.Handle(placeD);
    SDL_Event otherD = Key(true, SDLK_d);
    otherD.key.keysym.scancode = SDL_SCANCODE_E;
    in.Handle(otherD);
    auto t = Frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].fingerId, 90);
    EXPECT_TRUE(state.keysDown[static_cast<int>(engine::KeyCode::D)]) << "an unbound key keeps its name";

    // Pad lanes are fingers of their own; menu buttons stand for keys.
    auto pad = [](bool down, SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        return e;
    };
    in.Handle(pad(true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
    in.Handle(pad(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    in.Handle(pad(true, SDL_CONTROLLER_BUTTON_A));
    in.Handle(pad(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    in.Handle(pad(true, SDL_CONTROLLER_BUTTON_B));
    t = Frame();
    std::vector<int> ids;
    for (auto& touch : t)
        if (touch.phase == TouchPhase::Began) ids.push_back(touch.fingerId);
    EXPECT_EQ(ids, (std::vector<int>{94, 97}));
    EXPECT_TRUE(state.keysDown[static_cast<int>(engine::KeyCode::Return)]);
    EXPECT_TRUE(state.keysDown[static_cast<int>(engine::KeyCode::DownArrow)]);
    EXPECT_TRUE(state.keysDown[static_cast<int>(engine::KeyCode::Escape)]);
    EXPECT_EQ(state.padButtonsDown.size(), 5u);
    // A pad pulled out lets go of its lanes.
    in.ReleasePadLanes(1.0);
    t = Frame();
    for (auto& touch : t) {
        if (touch.fingerId >= 94) {
            EXPECT_EQ(touch.phase, TouchPhase::Ended);
        }
    }
}

TEST_F(SdlInputTest, BackKeyFullscreenAndWindowEvents) {
    auto* rec = engine::GameObject::Create("Rec")->AddComponent<Recorder>();
    in.Handle(Key(true, SDLK_ESCAPE));
    in.Handle(Key(true, SDLK_F11));
    Frame();
    EXPECT_TRUE(state.keysDown[static_cast<int>(engine::KeyCode::Escape)]);
    EXPECT_TRUE(in.TakeFullscreenToggle());
    EXPECT_FALSE(in.TakeFullscreenToggle());

    in.Handle(MouseButton(true, 500, 640));
    in.Handle(Key(true, SDLK_f));
    Frame();
    // Losing focus lets go of everything held: releases made elsewhere never reach us.
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    auto t = Frame();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(t[1].phase, TouchPhase::Canceled);
    EXPECT_FALSE(state.keys[static_cast<int>(engine::KeyCode::F)]);
    in.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
    in.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
    in.Handle(Window(SDL_WINDOWEVENT_RESTORED));
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Frame();
    EXPECT_EQ(rec->events, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
    EXPECT_TRUE(eng->focused);
    EXPECT_FALSE(eng->paused);

    // Switching to another window pauses on its own; a minimised window stays paused until it is
    // shown again even if focus comes back first.
    rec->events.clear();
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_TRUE(eng->paused);
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Frame();
    EXPECT_FALSE(eng->paused);
    in.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Frame();
    EXPECT_TRUE(eng->paused);
    in.Handle(Window(SDL_WINDOWEVENT_RESTORED));
    Frame();
    EXPECT_FALSE(eng->paused);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"blur", "pause", "focus", "resume", "focus", "pause", "resume"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    in.Handle(quit);
    Frame();
    EXPECT_TRUE(eng->quitRequested());
}

TEST_F(SdlInputTest, HighDensityScreensMapPointsToPixels) {
    // A 500×640-point window with twice as many pixels.
    in.SetViewport(engine::SdlBackend::FitViewport(1000, 1280), 1000, 1280, 500, 640);
    in.Handle(MouseButton(true, 120, 140));
    EXPECT_EQ(Frame()[0].position, (Vector2{100, 1000}));
}

}  // namespace
