#pragma once
// The SDL2 backend: a resizable, high-DPI aware window showing the game's 9:16 portrait viewport
// letterboxed (Screen reports the viewport's pixels), real-time clock with frame pacing to the target
// frame rate whatever the display's refresh, the DrawList drawn by SdlRenderer, the audio device with
// the engine's mixer, and input through SdlInputTranslator.
//
// Implements: input (mouse, touch, keys, window events), time (real clock, pacing), audio (SDL device,
// or the virtual device when none opens), present (SdlRenderer, screenshots), screen size and dpi.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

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
    void Present(const DrawList& list, Engine& engine) override;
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
    const SDL_Rect& viewport() const { return viewport_; }
    const SdlAudioDevice& audio() const { return audio_; }

    // The largest 9:16 rectangle (whole multiples of 9 × 16 pixels, so the aspect is exact) centred in
    // an output of the given size.
    static SDL_Rect FitViewport(int outputWidth, int outputHeight);

private:
    void UpdateViewport();

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlAudioDevice audio_;
    SdlInputTranslator input_;
    SDL_Rect viewport_{0, 0, 720, 1280};
    float dpi_ = 96;
    bool fullscreen_ = false;
    bool sdlStarted_ = false;
    Uint64 start_ = 0, last_ = 0;
    double nextDue_ = -1;
    std::string screenshotRequest_;
};

}  // namespace engine
