#pragma once
// Drives the real SDL backend (offscreen video, no sound device) with synthetic SDL events: Open() an engine
// on it, then Click / PressKey / Push events and RunUntil a condition; the whole game: see GameFlow.h.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"

namespace sdlflow {

// Time moves only while the backend waits for the next frame, so every frame is exactly its step
// however busy the machine is.
class SimulatedClock : public engine::SdlClock {
public:
    double Now() override { return now_; }
    void Wait(double seconds) override { now_ += seconds > 0 ? seconds : 0; }

private:
    double now_ = 0;
};

inline SDL_Event MouseEvent(bool down, SDL_Point at, Uint32 windowId = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
}

inline SDL_Event KeyEvent(bool down, SDL_Keycode key, Uint32 windowId = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

// How long RunUntil waits.
enum class Wait {
    // At most the given frames.
    Frames,
    // The frames run on a simulated clock, but start-up, downloads and imports also wait on real time
    // (worker threads, a local server), which a busy machine slows: after the given frames it keeps
    // stepping, giving the other threads time, for up to a minute before it calls the wait failed.
    Patient,
};

class SdlDriver {
public:
    // An engine on the SDL backend, offscreen and without a sound device (the music moves with the
    // frames' steps). `clock` replaces the backend's real one (null keeps it).
    void Open(engine::SdlOptions opt, std::unique_ptr<engine::SdlClock> clock = nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        opt.offscreen = true;
        opt.audio = false;
        auto backend = engine::CreateSdlBackend(opt);
        ASSERT_NE(backend, nullptr) << "no offscreen SDL window";
        sdl = static_cast<engine::SdlBackend*>(backend.get());
        if (clock) sdl->SetClock(std::move(clock));
        eng = std::make_unique<engine::Engine>(std::move(backend));
        for (Uint32 id = 1; id < 16 && windowId == 0; ++id)
            if (SDL_GetWindowFromID(id)) windowId = id;
    }
    void Close() {
        eng.reset();
        sdl = nullptr;
        windowId = 0;
    }

    bool Frame() { return eng->Frame(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until `done` holds (checked before each frame) or the game ends; true when it holds.
    bool RunUntil(const std::function<bool()>& done, int maxFrames, Wait wait = Wait::Patient) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (!Frame()) return done();
        }
        if (wait == Wait::Frames) return done();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (!Frame()) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // --- what a player does ----------------------------------------------------------------------
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A game pixel (origin bottom left of the 9:16 viewport) as a window pixel (origin top left).
    SDL_Point WindowPixel(engine::Vector2 p) const {
        const SDL_Rect& vp = sdl->viewport();
        return {vp.x + static_cast<int>(p.x), vp.y + vp.h - static_cast<int>(p.y)};
    }
    // The middle of the object's rectangle on screen, in game pixels.
    static engine::Vector2 MiddleOf(const engine::GameObject& target) {
        engine::Vector2 c[4];
        target.rectTransform()->GetWorldCorners(c);
        engine::Vector2 mid{0, 0};
        for (auto& p : c) {
            p = engine::WorldToScreen(target, p);
            mid.x += p.x / 4;
            mid.y += p.y / 4;
        }
        return mid;
    }
    // A left click at a game pixel: the button goes down, `framesPerEvent` frames, up, as many again.
    void ClickAt(engine::Vector2 gamePixel) {
        const SDL_Point at = WindowPixel(gamePixel);
        const SDL_Rect& vp = sdl->viewport();
        ASSERT_TRUE(at.x >= vp.x && at.x < vp.x + vp.w && at.y >= vp.y && at.y < vp.y + vp.h)
            << "the click at " << at.x << "," << at.y << " is off the game";
        for (bool down : {true, false}) {
            Push(MouseEvent(down, at, windowId));
            Frames(framesPerEvent);
        }
    }
    // Clicks the middle of what the object shows; `what` names it in failures.
    void Click(engine::GameObject* target, const std::string& what) {
        ASSERT_NE(target, nullptr) << what << " is not there";
        ASSERT_TRUE(target->activeInHierarchy()) << what << " is hidden";
        ASSERT_NE(target->GetComponent<engine::Graphic>(), nullptr) << what << " shows nothing to click";
        ASSERT_NE(target->rectTransform(), nullptr) << what << " has no rectangle";
        ClickAt(MiddleOf(*target));
    }
    void Key(SDL_Keycode key, bool down) { Push(KeyEvent(down, key, windowId)); }
    // Down, a frame, up, a frame.
    void PressKey(SDL_Keycode key) {
        Key(key, true);
        Frame();
        Key(key, false);
        Frame();
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
        Push(e);
    }

    std::unique_ptr<engine::Engine> eng;
    engine::SdlBackend* sdl = nullptr;
    Uint32 windowId = 0;
    // Frames run after each half of a click.
    int framesPerEvent = 1;
};

}  // namespace sdlflow
