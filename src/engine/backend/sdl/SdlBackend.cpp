#include "engine/backend/sdl/SdlBackend.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/system/Device.h"
#include "engine/system/PlayerSettings.h"

namespace engine {

double SteadySdlClock::Now() { return Mixer::Now(); }

void SteadySdlClock::Wait(double seconds) {
    if (seconds >= 0.002) {
        // Wakes as soon as an event is queued (the event stays in the queue for DrainEvents). SDL counts
        // in whole milliseconds and may overshoot by one, so it is asked to wake a millisecond early and
        // the rest is slept below, where the wake-up is precise.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000.0) - 1);
    } else if (seconds > 0) {
        // The last stretch before a frame is due: the thread sleeps at most a millisecond between two
        // looks at the queue (spinning here would keep a core busy for the end of every frame, and
        // SDL's own one-millisecond wait can take two, which made a frame late by up to one).
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 0.001)));
    }
}

namespace {
// Whether an OpenGL renderer draws on the processor (Mesa's software rasterisers, as under a virtual
// X server): SDL's own software renderer then costs about half as much for the same picture, and
// lets the game redraw only what changed.
bool DrawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, soft)) return true;
    return false;
}
}  // namespace

SdlBackend::SdlBackend(SdlOptions options) : options_(std::move(options)), clock_(std::make_unique<SteadySdlClock>()) {
    start_ = last_ = clock_->Now();
}

void SdlBackend::SetClock(std::unique_ptr<SdlClock> clock) {
    if (clock) waitWakesOnEvents_ = false;
    clock_ = clock ? std::move(clock) : std::make_unique<SteadySdlClock>();
    start_ = clock_->Now();
    last_ = 0;
    nextDue_ = -1;
}

SdlBackend::~SdlBackend() {
    audio_.Close();
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    sdlRenderer_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) {
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }
}

SDL_Rect SdlBackend::FitViewport(int w, int h) {
    int k = std::min(w / 9, h / 16);
    if (k <= 0) return {0, 0, std::max(w, 1), std::max(h, 1)};
    return {(w - 9 * k) / 2, (h - 16 * k) / 2, 9 * k, 16 * k};
}

bool SdlBackend::Open() {
    if (options_.offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        options_.software = true;
    }
    // Touches come as touches; the mouse events SDL makes from them are dropped by the translator.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // Gamepads are a comfort, not a need: without the subsystem the game still plays by keys and touch.
    // Pads already plugged in arrive as CONTROLLERDEVICEADDED events like later ones.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Gamepads are not available: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen") options_.software = true;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options_.windowWidth, 90), std::max(options_.windowHeight, 160), flags);
    if (!window_) {
        Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    fullscreen_ = options_.fullscreen;
    Screen::TakeFullscreenRequest();  // one asked for before this window existed is answered by its flags
    // Frames go out with the display's refresh where it offers vertical sync (the battle follows the
    // music, not the frame count, so any refresh from 30 to 240 Hz plays the same); elsewhere our own
    // pacing holds the target frame rate.
    // SDL would otherwise put the software renderer's window surface on a texture of an accelerated
    // renderer, which with no graphics card is OpenGL on a CPU rasteriser: a second full-window copy
    // and upload every frame (a third of a 720x1280 battle's CPU with the offscreen driver).
    if (options_.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!options_.software) {
        Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (!sdlRenderer_ && vsync) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // A renderer the player asked for by name (SDL_RENDER_DRIVER) is kept as it is.
        const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (sdlRenderer_ && !(asked && *asked) && DrawsInSoftware(sdlRenderer_)) {
            Log::Info("Window: OpenGL draws on the processor here; drawing with the software renderer instead");
            SDL_DestroyRenderer(sdlRenderer_);
            sdlRenderer_ = nullptr;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        Log::Error(std::string("No renderer for the window: ") + SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    // The software renderer may report vertical sync, but its presents do not wait for a display.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    refreshHz_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, options_.fontPath, nullptr, window_);
    UpdateViewport();
    Log::Info(std::string("Window: ") + (driver ? driver : "?") + " video, " + (info.name ? info.name : "?") +
              " renderer, viewport " + std::to_string(viewport_.w) + "x" + std::to_string(viewport_.h) +
              (vsync_ ? ", vsync" + (refreshHz_ > 0 ? " at " + std::to_string(refreshHz_) + " Hz" : std::string())
                      : std::string(", paced")));
    // TILES_DIRTY_RECTS=0 draws every changed frame whole (to compare).
    if (const char* v = std::getenv("TILES_DIRTY_RECTS"); v && std::string(v) == "0") dirtyRects_ = false;
    if (options_.audio) audio_.Open();
    waitWakesOnEvents_ = driver && (std::string(driver) == "x11" || std::string(driver) == "wayland") &&
                         dynamic_cast<SteadySdlClock*>(clock_.get()) != nullptr;
    start_ = clock_->Now();
    last_ = 0;
    return true;
}

void SdlBackend::UpdateViewport() {
    if (!window_ || !sdlRenderer_) return;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ow != outputW_ || oh != outputH_) needRedraw_ = fullRedraw_ = true;
    outputW_ = ow;
    outputH_ = oh;
    viewport_ = FitViewport(ow, oh);
    input_.SetViewport(viewport_, ow, oh, ww, wh);
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    float pixelsPerPoint = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96;
    dpi_ = ddpi * pixelsPerPoint;
}

void SdlBackend::Init(Engine& engine) {
    Screen::SetResolution(viewport_.w, viewport_.h, fullscreen_);
}

void SdlBackend::DrainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        double t = RealTime();
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateViewport();
        NoteWindowEvent(e);
        NotePadEvent(e, t);
        input_.Handle(e, t);
    }
}

void SdlBackend::WaitReadingInput(double due) {
    for (;;) {
        DrainEvents();
        double left = due - RealTime();
        if (left <= 0) return;
        // Never more than a millisecond between two looks at the queue, unless the video driver's
        // wait wakes as soon as an event comes (X11, Wayland): then the wait can last until it is due.
        clock_->Wait(waitWakesOnEvents_ ? left : std::min(left, 0.001));
    }
}

void SdlBackend::PollInput(InputState& input, Engine& engine) {
    UpdateViewport();
    DrainEvents();
    // The frame's moment: every event above happened before it, and audio positions are read for it.
    const double now = clock_->Now();
    input.frameTime = now - start_;
    // Every audio position this frame reads is the one heard at that same moment.
    if (audio_.isOpen() && dynamic_cast<SteadySdlClock*>(clock_.get())) Mixer::SetFrameClock(now);
    input_.Flush(input, &engine);
    // F11 changes the stored setting too, so the settings window and the next start agree with it.
    if (input_.TakeFullscreenToggle()) PlayerSettings::SetFullscreen(!fullscreen_);
    if (int want = Screen::TakeFullscreenRequest(); want >= 0 && (want == 1) != fullscreen_) SetFullscreen(want == 1);
}

void SdlBackend::NotePadEvent(const SDL_Event& e, double time) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // `which` is the device index here; later events name the pad by its joystick instance id.
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) {
            Log::Warning(std::string("A gamepad could not be opened: ") + SDL_GetError());
            return;
        }
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) {
            SDL_GameControllerClose(pad);  // SDL counts opens: the pad stays open once
            return;
        }
        pads_[id] = pad;
        const char* name = SDL_GameControllerName(pad);
        Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto it = pads_.find(e.cdevice.which);
        if (it == pads_.end()) return;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // A lane held on the pad that went away would stay pressed for ever.
        input_.ReleasePadLanes(time);
        Log::Info("Gamepad disconnected");
    }
}

void SdlBackend::SetFullscreen(bool on) {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Fullscreen could not be changed: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    UpdateViewport();
    Screen::SetResolution(viewport_.w, viewport_.h, on);
}

double SdlBackend::FrameDelta(Engine& engine) {
    // The step is measured between the frames' input moments, the same instants the audio is read at.
    double now = engine.input().frameTime;
    double dt = now - last_;
    last_ = now;
    return std::clamp(dt, 0.0, 0.25);
}

double SdlBackend::RealTime() const { return clock_->Now() - start_; }

void SdlBackend::AdvanceAudio(double dt) {
    // Without a device the sources still move, as on the headless device, so the game keeps its clock.
    if (!audio_.isOpen()) AudioSystem::Advance(dt);
    else AudioSystem::Collect();  // voice sets the sound thread has let go of
}

void SdlBackend::NoteWindowEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        overlay_ = !overlay_;
        needRedraw_ = fullRedraw_ = true;
    }
    if (e.type != SDL_WINDOWEVENT) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: hidden_ = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
            hidden_ = false;
            needRedraw_ = fullRedraw_ = true;
            break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: needRedraw_ = fullRedraw_ = true; break;
        default: break;
    }
}

void SdlBackend::Present(const DrawList& list, Engine& engine) {
    presentedLast_ = false;
    presentWait_ = 0;
    if (!renderer_) return;
    // Changes while hidden are kept, so the first picture after showing again is current.
    needRedraw_ = needRedraw_ || list.changed || overlay_;
    const bool screenshotDue = !screenshotRequest_.empty() ||
                               (!options_.screenshotPath.empty() && engine.frameCount == options_.screenshotFrame);
    if (!screenshotDue && (hidden_ || !needRedraw_)) return;
    // A frame whose only news is its draw list redraws just what changed in it; anything else (the
    // window uncovered or resized, the overlay, a picture to save) is drawn whole.
    renderer_->Render(list, viewport_, true, dirtyRects_ && !fullRedraw_ && !overlay_ && !screenshotDue);
    if (overlay_) DrawOverlay(engine);
    if (!screenshotRequest_.empty()) {
        SaveScreenshot(screenshotRequest_);
        screenshotRequest_.clear();
    }
    if (!options_.screenshotPath.empty() && engine.frameCount == options_.screenshotFrame) {
        if (!SaveScreenshot(options_.screenshotPath)) engine.exitCode = 1;
        engine.RequestQuit();
    }
    if (vsync_ && refreshHz_ > 0 && lastPresent_ >= 0) {
        // The present would block until the display's next refresh and read no input meanwhile: wait
        // for it here, reading input, and present just before it.
        const double before = RealTime();
        WaitReadingInput(lastPresent_ + 1.0 / refreshHz_ - kPresentMargin);
        presentWait_ = std::max(0.0, RealTime() - before);
    } else if (!vsync_ && nextDue_ >= 0 && engine.targetFrameRate > 0) {
        // With no refresh to wait for, a picture shown the moment it is drawn reaches the screen early
        // or late by however much the frames' work differs (a millisecond or two in a battle, which put
        // one interval in seven over the slot). Shown at a fixed point of its slot, just before the next
        // frame is due, the pictures keep an even pace.
        const double before = RealTime();
        WaitReadingInput(nextDue_ + 1.0 / engine.targetFrameRate - kPresentMargin);
        presentWait_ = std::max(0.0, RealTime() - before);
    }
    if (const std::vector<SDL_Rect>* rects = renderer_->changedRects()) {
        // Only those rectangles go to the screen (SDL's software present would send the whole window).
        SDL_RenderFlush(sdlRenderer_);
        if (!rects->empty()) SDL_UpdateWindowSurfaceRects(window_, rects->data(), static_cast<int>(rects->size()));
    } else {
        SDL_RenderPresent(sdlRenderer_);
    }
    lastPresent_ = RealTime();
    needRedraw_ = false;
    fullRedraw_ = false;
    presentedLast_ = true;
    ++presents_;
}

void SdlBackend::DrawOverlay(const Engine& engine) {
    // The last 120 frame times as bars in the top left corner, a line at the frame budget, and the
    // run's figures; red bars are frames over budget.
    const FrameStats& stats = engine.frameStats();
    const std::vector<float>& iv = stats.intervals();
    const float budgetMs = 1000.0f / static_cast<float>(engine.targetFrameRate > 0 ? engine.targetFrameRate : 60);
    const float pxPerMs = 3, top = static_cast<float>(viewport_.h) - 10, bottom = top - 100;
    overlayList_.Clear();
    auto quad = [&](float x0, float y0, float x1, float y1, Color c) {
        DrawCommand& cmd = overlayList_.Add();
        cmd.corners[0] = {x0, y0};
        cmd.corners[1] = {x0, y1};
        cmd.corners[2] = {x1, y1};
        cmd.corners[3] = {x1, y0};
        cmd.color = c;
    };
    quad(10, bottom - 30, 10 + 2 * 120 + 10, top, {0, 0, 0, 0.6f});
    const size_t n = std::min<size_t>(iv.size(), 120);
    for (size_t i = 0; i < n; ++i) {
        float ms = iv[iv.size() - n + i] * 1000.0f;
        float h = std::min(ms * pxPerMs, 100.0f);
        Color c = ms > budgetMs * 1.05f ? Color{1, 0.25f, 0.2f, 1} : Color{0.3f, 0.9f, 0.4f, 1};
        float x = 15 + 2 * static_cast<float>(i);
        quad(x, bottom, x + 2, bottom + h, c);
    }
    quad(10, bottom + budgetMs * pxPerMs, 10 + 2 * 120 + 10, bottom + budgetMs * pxPerMs + 1, {1, 1, 1, 0.8f});
    // The figures change every frame; set them twice a second so the text is not made afresh each time.
    if (overlayText_.empty() || engine.frameCount % 30 == 0) {
        char line[96];
        std::snprintf(line, sizeof line, "p50 %.1f  p99 %.1f  max %.1f ms", stats.IntervalMs(0.5), stats.IntervalMs(0.99),
                      stats.IntervalMs(1.0));
        overlayText_ = line;
    }
    DrawCommand& text = overlayList_.Add();
    text.kind = DrawKind::Text;
    text.corners[0] = {15, bottom - 28};
    text.corners[1] = {15, bottom - 2};
    text.corners[2] = {255, bottom - 2};
    text.corners[3] = {255, bottom - 28};
    text.fontSize = 16;
    text.alignment = 3;
    text.text = overlayText_;
    renderer_->Render(overlayList_, viewport_, false);
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    if (!sdlRenderer_) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, viewport_.w, viewport_.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(sdlRenderer_, &viewport_, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (ok) Log::Info("Screenshot: " + path);
    else Log::Error("Screenshot " + path + " could not be written: " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void SdlBackend::Pace(Engine& engine) {
    int fps = engine.targetFrameRate;
    if (vsync_) {
        // The refresh sets the rate. Should the display not block (a hidden window, or a frame that
        // presented nothing), never run more than a little above it. A display that does not say its
        // refresh (a virtual X server) is taken to be at the target rate: without pacing, frames that
        // present nothing would follow each other as fast as the processor allows.
        const int hz = refreshHz_ > 0 ? refreshHz_ : (fps > 0 ? fps : 60);
        fps = static_cast<int>(hz * 1.1) + 1;
    }
    if (fps <= 0) return;
    double period = 1.0 / fps;
    double now = RealTime();
    nextDue_ = nextDue_ < 0 ? now + period : nextDue_ + period;
    // After a long frame start afresh instead of rushing frames to catch up.
    if (nextDue_ < now - period) nextDue_ = now;
    WaitReadingInput(nextDue_);
}

void SdlBackend::Shutdown(Engine&) { audio_.Close(); }

}  // namespace engine
