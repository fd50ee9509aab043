#pragma once
// The SDL2 backend: a resizable, high-DPI aware window showing the game's 9:16 portrait viewport
// letterboxed (Screen reports the viewport's pixels), real-time clock, frames presented with vertical
// sync where the renderer grants it and paced to the target frame rate otherwise, the DrawList drawn by SdlRenderer, the audio device with
// the engine's mixer, and input through SdlInputTranslator.
//
// Implements: input (mouse, touch, keys, gamepads, window events), time (real clock, pacing), audio (SDL device,
// or the virtual device when none opens), present (SdlRenderer, screenshots), screen size and dpi.
//
// Time: one monotonic clock (SdlClock) gives RealTime(), the frame step, the pacing and the moment of
// every input event. While the backend waits for the next frame it keeps reading events, waking at
// least every millisecond, so a press is stamped within about a millisecond of reaching the program
// instead of at the next frame. Tests give the backend their own clock to make all of this exact.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

// The backend's clock. Now() is monotonic seconds from any origin; Wait(s) returns after at most `s`
// seconds, or sooner when an SDL event arrives.
class SdlClock {
public:
    virtual ~SdlClock() = default;
    virtual double Now() = 0;
    virtual void Wait(double seconds) = 0;
};

// The real clock: the steady clock shared with the audio mixer, waits on SDL's event queue.
class SteadySdlClock : public SdlClock {
public:
    double Now() override;
    void Wait(double seconds) override;
};

class SdlBackend : public Backend {
public:
    explicit SdlBackend(SdlOptions options);
    ~SdlBackend() override;

    // Creates the window, renderer and audio device; false (logged) when the window cannot be made.
    bool Open();

    const char* name() const override { return "sdl"; }
    void Init(Engine& engine) override;
    void PollInput(InputState& input, Engine& engine) override;
    double FrameDelta(Engine& engine) override;
    double RealTime() const override;
    void AdvanceAudio(double dt) override;
    // Draws and presents only when the picture changed since the last present (the list changed, the
    // window was resized or uncovered, the overlay is on, a screenshot is due), and never while the
    // window is hidden or minimised.
    void Present(const DrawList& list, Engine& engine) override;
    bool presentedLastFrame() const override { return presentedLast_; }
    double presentWaitLastFrame() const override { return presentWait_; }
    void Pace(Engine& engine) override;
    int screenWidth() const override { return viewport_.w; }
    int screenHeight() const override { return viewport_.h; }
    float dpi() const override { return dpi_; }
    void Shutdown(Engine& engine) override;

    // Asks for a PNG of the next presented frame.
    void RequestScreenshot(std::string path) { screenshotRequest_ = std::move(path); }
    // Someone else (the gallery) decides when pictures are taken: no picture at the options' frame.
    void TakeOverScreenshots() { options_.screenshotPath.clear(); }
    bool SaveScreenshot(const std::string& path);
    void SetFullscreen(bool on);
    SdlInputTranslator& input() { return input_; }
    int padCount() const { return static_cast<int>(pads_.size()); }
    // Replaces the clock (tests); RealTime() starts again from 0.
    void SetClock(std::unique_ptr<SdlClock> clock);
    // Reads SDL events, stamping each with the clock, until RealTime() reaches `due`.
    void WaitReadingInput(double due);
    const SDL_Rect& viewport() const { return viewport_; }
    const SdlAudioDevice& audio() const { return audio_; }
    // Presents wait for the display's refresh (the renderer granted vertical sync).
    bool vsync() const { return vsync_; }
    // Pictures put on screen since the window opened.
    int presentCount() const { return presents_; }
    bool overlayShown() const { return overlay_; }
    // Draw only the changed rectangles of a frame whose draw list changed (on by default where the
    // renderer draws directly; TILES_DIRTY_RECTS=0 turns it off).
    void SetDirtyRects(bool on) { dirtyRects_ = on; }
    const SdlRenderer* renderer() const { return renderer_.get(); }

    // The largest 9:16 rectangle (whole multiples of 9 × 16 pixels, so the aspect is exact) centred in
    // an output of the given size.
    static SDL_Rect FitViewport(int outputWidth, int outputHeight);

private:
    void UpdateViewport();
    // Takes every queued SDL event, stamped with the clock's time now.
    void DrainEvents();
    // What the window's own events mean for drawing: uncovered, resized, hidden, shown; F3.
    void NoteWindowEvent(const SDL_Event& e);
    // Gamepads plugged in or pulled out (SDL's game controller interface, hot-plugged).
    void NotePadEvent(const SDL_Event& e, double time);
    // The frame-time graph over the game (F3).
    void DrawOverlay(const Engine& engine);

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlAudioDevice audio_;
    SdlInputTranslator input_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    SDL_Rect viewport_{0, 0, 720, 1280};
    float dpi_ = 96;
    bool fullscreen_ = false;
    bool sdlStarted_ = false;
    static constexpr double kPresentMargin = 0.002;
    bool vsync_ = false;
    int refreshHz_ = 0;
    bool waitWakesOnEvents_ = false;
    double lastPresent_ = -1;
    std::unique_ptr<SdlClock> clock_;
    double start_ = 0, last_ = 0;
    double nextDue_ = -1;
    double presentWait_ = 0;
    std::string screenshotRequest_;
    bool needRedraw_ = true;
    // The next picture is drawn whole (the window's pixels were lost, resized or drawn over).
    bool fullRedraw_ = true;
    bool dirtyRects_ = true;
    bool hidden_ = false;
    bool presentedLast_ = false;
    int presents_ = 0;
    int outputW_ = 0, outputH_ = 0;
    bool overlay_ = false;
    DrawList overlayList_;
    std::string overlayText_;
};

}  // namespace engine
