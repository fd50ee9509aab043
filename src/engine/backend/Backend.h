#pragma once
// One driver per platform: the engine core never calls the platform directly. A backend writes input
// into the frame's InputState, tells the frame's time step, draws the frame's DrawList and paces frames.
#include <string>

#include "engine/input/Input.h"
#include "engine/render/DrawList.h"

namespace engine {

class Engine;

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Called once when the engine starts.
    virtual void Init(Engine& engine) {}
    // Collects the frame's input and window events (focus, pause, quit requests). A backend that knows
    // when each touch changed lists the changes in touchEvents and sets frameTime; otherwise the
    // engine derives both from the touches, at the frame's moment.
    virtual void PollInput(InputState& input, Engine& engine) = 0;
    // The time this frame advances, in seconds.
    virtual double FrameDelta(Engine& engine) = 0;
    // Seconds since the backend started (real time for real backends, simulated for headless).
    virtual double RealTime() const = 0;
    // True when a run must play out frame for frame the same however long its work takes (the
    // headless backend): work handed to another thread is then waited for in the frame that needs it
    // instead of being polled on later frames.
    virtual bool deterministic() const { return false; }
    // Moves audio positions that the backend does not mix itself (the headless device).
    virtual void AdvanceAudio(double dt) {}
    virtual void Present(const DrawList& list, Engine& engine) = 0;
    // Whether the last Present put a picture on screen (a backend may skip frames that changed nothing).
    virtual bool presentedLastFrame() const { return true; }
    // Seconds of the last frame spent waiting for its moment to present (not the frame's work).
    virtual double presentWaitLastFrame() const { return 0; }
    // Waits until the next frame is due.
    virtual void Pace(Engine& engine) {}
    // The game's viewport in pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual float dpi() const { return 96; }
    virtual void Shutdown(Engine& engine) {}
};

}  // namespace engine
