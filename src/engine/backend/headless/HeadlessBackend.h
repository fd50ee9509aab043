#pragma once
// The headless backend: no window and no sound device. Every frame advances a fixed step (1/60 s by
// default), the screen is a 720×1280 portrait, touches and keys come from a script, audio sources move by
// exactly pitch × rate × dt frames, and the frame's draw list is kept for tests.
//
// Implements: input (scripted touches, keys, focus/pause), time (fixed step, simulated real time),
// audio (virtual device), present (draw list kept), screen size. No pacing: frames run back to back.
#include <functional>
#include <map>
#include <vector>

#include "engine/backend/Backend.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double step = 1.0 / 60.0, int width = 720, int height = 1280)
        : step_(step), width_(width), height_(height) {}

    const char* name() const override { return "headless"; }
    void PollInput(InputState& input, Engine& engine) override;
    double FrameDelta(Engine&) override { return step_; }
    double RealTime() const override { return realTime_; }
    void AdvanceAudio(double dt) override;
    void Present(const DrawList& list, Engine&) override { presented_ = list; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

    void SetStep(double step) { step_ = step; }
    double step() const { return step_; }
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

private:
    struct Finger {
        Vector2 position, last;
        bool began = false, ended = false, moved = false;
    };
    double step_;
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
