#pragma once
// The headless backend: no window and no sound device. Every frame advances a fixed step (1/60 s by
// default), the screen is a 720×1280 portrait, touches and keys come from a script, audio sources move by
// exactly pitch × rate × dt frames, and the frame's draw list is kept for tests.
//
// Implements: input (scripted touches, keys, focus/pause; touches also at exact times between frames),
// time (fixed step, a step function, simulated real time), audio (virtual device, with scripted
// stalls), present (draw list kept), screen size. No pacing: frames run back to back.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/backend/Backend.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double step = 1.0 / 60.0, int width = 720, int height = 1280)
        : step_(step), width_(width), height_(height) {}

    const char* name() const override { return "headless"; }
    bool deterministic() const override { return true; }
    void PollInput(InputState& input, Engine& engine) override;
    double FrameDelta(Engine&) override { return lastStep_; }
    double RealTime() const override { return realTime_; }
    void AdvanceAudio(double dt) override;
    // A list that repeats the one before is not copied again: what was presented still shows it.
    void Present(const DrawList& list, Engine&) override {
        if (list.changed) presented_ = list;
        presented_.changed = list.changed;
    }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

    void SetStep(double step) { step_ = step; }
    double step() const { return step_; }
    // Gives each frame's step instead of the fixed one (jittered frame times); null goes back to it.
    void SetStepFunction(std::function<double()> next) { stepFunction_ = std::move(next); }
    void SetScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    const DrawList& presented() const { return presented_; }

    // Script: these act on the next frame's input (pixel positions, origin bottom left).
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void MouseDown(Vector2 position, int button = 0);
    void MouseUp(Vector2 position, int button = 0);
    void SetFocus(bool focus) { pendingFocus_.push_back(focus); }
    void SetPause(bool pause) { pendingPause_.push_back(pause); }
    void RequestQuit() { quitNext_ = true; }
    // Runs `action` at the start of frame `frame` (Time::frameCount during that frame).
    void At(int frame, std::function<void(HeadlessBackend&)> action);

    // Script at exact moments (seconds on RealTime()): each change reaches the first frame whose time
    // has come, carrying its own time, in the order of the times. A press and release between two
    // frames both arrive, as they would from a real device.
    void TouchDownAt(double time, int fingerId, Vector2 position);
    void TouchUpAt(double time, int fingerId);
    void TouchMoveAt(double time, int fingerId, Vector2 position);
    // A lane key (0..3, D F J K) as the keyboard backends give it: a touch in the lane's centre at the
    // lane-key line, finger LANE_KEY_TOUCH_ID + lane.
    void LaneKeyAt(double time, int lane, bool down);
    static constexpr int LANE_KEY_TOUCH_ID = 90;
    // The audio device stops for `seconds` from RealTime() `from`: no source moves meanwhile.
    void StallAudio(double from, double seconds);

private:
    struct Finger {
        Vector2 position, last;
        bool began = false, ended = false, moved = false;
        double time = 0;
    };
    struct TimedTouch {
        double time;
        int fingerId;
        int lane;  // -1 for a plain touch; a lane key is placed at the line when it is delivered
        bool down;
        Vector2 position;
        bool move = false;
    };
    void Apply(InputState& input, const TouchEvent& event);
    std::vector<TouchEvent> immediate_;
    double step_;
    double lastStep_ = 0;
    std::function<double()> stepFunction_;
    std::multimap<double, TimedTouch> timed_;
    std::vector<std::pair<double, double>> stalls_;  // [from, to) in RealTime() seconds
    int width_, height_;
    double realTime_ = 0;
    DrawList presented_;
    std::map<int, Finger> fingers_;
    std::vector<std::pair<KeyCode, bool>> keyEvents_;
    std::vector<std::pair<int, bool>> mouseEvents_;
    Vector2 mouse_{};
    std::vector<bool> pendingFocus_, pendingPause_;
    bool quitNext_ = false;
    std::multimap<int, std::function<void(HeadlessBackend&)>> script_;
};

}  // namespace engine
