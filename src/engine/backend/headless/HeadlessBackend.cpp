/*
 * Turns scripted touches, keys, mouse buttons and window events into each frame's InputState, on a
 * simulated clock that moves only in PollInput. The script calls merely queue their changes.
 * PollInput runs the frame's actions first, then advances the clock, passes the due touches
 * through Apply into the finger table and builds the frame's touch list from that table.
 * FrameDelta and AdvanceAudio depend on the step and clock set there, so PollInput has to come
 * before them in a frame.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace engine {

// Changes scripted without a time happen at the moment of the next frame.
void HeadlessBackend::TouchDown(int id, Vector2 p) { immediate_.push_back({id, p, TouchPhase::Began, -1}); }
void HeadlessBackend::TouchMove(int id, Vector2 p) { immediate_.push_back({id, p, TouchPhase::Moved, -1}); }
void HeadlessBackend::TouchUp(int id) { immediate_.push_back({id, {}, TouchPhase::Ended, -1}); }

// Touches scripted for the same time keep the order of the calls, because a multimap inserts an
// equal key after the ones it already has.
void HeadlessBackend::TouchDownAt(double time, int id, Vector2 p) { timed_.emplace(time, TimedTouch{time, id, -1, true, p}); }
void HeadlessBackend::TouchUpAt(double time, int id) { timed_.emplace(time, TimedTouch{time, id, -1, false, {}}); }
void HeadlessBackend::TouchMoveAt(double time, int id, Vector2 p) { timed_.emplace(time, TimedTouch{time, id, -1, false, p, true}); }
void HeadlessBackend::LaneKeyAt(double time, int lane, bool down) {
    if (lane < 0 || lane > 3) return;
    timed_.emplace(time, TimedTouch{time, LANE_KEY_TOUCH_ID + lane, lane, down, {}});
}

void HeadlessBackend::StallAudio(double from, double seconds) {
    if (seconds > 0) stalls_.emplace_back(from, from + seconds);
}

void HeadlessBackend::Apply(InputState& input, const TouchEvent& e) {
    if (e.phase == TouchPhase::Began) {
        // A Began for an id already in the table starts that finger afresh. Both points are the
        // same, so its first delta is zero unless it also moves before the touch list is built.
        fingers_[e.fingerId] = Finger{e.position, e.position, true, false, false, e.time};
        input.touchEvents.push_back(e);
        return;
    }
    auto it = fingers_.find(e.fingerId);
    // Moves and releases of a finger that is not down are dropped, and so is anything that follows
    // a release until the next Began.
    if (it == fingers_.end() || it->second.ended) return;
    Finger& f = it->second;
    f.time = e.time;
    if (e.phase == TouchPhase::Moved) {
        f.position = e.position;
        f.moved = true;
        input.touchEvents.push_back(e);
        return;
    }
    f.ended = true;
    // The release is reported where the finger last was; the empty position that TouchUp and
    // TouchUpAt queue is not used.
    input.touchEvents.push_back({e.fingerId, f.position, e.phase, e.time});
}

void HeadlessBackend::KeyDown(KeyCode key) { keyEvents_.push_back({key, true}); }
void HeadlessBackend::KeyUp(KeyCode key) { keyEvents_.push_back({key, false}); }

void HeadlessBackend::MouseDown(Vector2 p, int button) {
    mouse_ = p;
    mouseEvents_.push_back({button, true});
}
void HeadlessBackend::MouseUp(Vector2 p, int button) {
    mouse_ = p;
    mouseEvents_.push_back({button, false});
}

void HeadlessBackend::At(int frame, std::function<void(HeadlessBackend&)> action) {
    script_.emplace(frame, std::move(action));
}

void HeadlessBackend::PollInput(InputState& input, Engine& engine) {
    int frame = engine.frameCount + 1;  // the frame about to run
    auto range = script_.equal_range(frame);
    // The actions are copied out and erased before any of them runs, since an action may call At
    // and change script_.
    std::vector<std::function<void(HeadlessBackend&)>> actions;
    for (auto it = range.first; it != range.second; ++it) actions.push_back(it->second);
    script_.erase(range.first, range.second);
    for (auto& a : actions) a(*this);

    lastStep_ = stepFunction_ ? std::max(0.0, stepFunction_()) : step_;
    realTime_ += lastStep_;
    input.frameTime = realTime_;

    for (TouchEvent e : immediate_) {
        e.time = realTime_;
        Apply(input, e);
    }
    immediate_.clear();
    // With steps of 1/60 s, a press at 0.020 and a release at 0.030 are both due in the second
    // frame (0.033), and each keeps its own time.
    while (!timed_.empty() && timed_.begin()->first <= realTime_) {
        TimedTouch t = timed_.begin()->second;
        timed_.erase(timed_.begin());
        Vector2 p = t.position;
        if (t.lane >= 0) {
            // The centre of the lane: lane 2 on a 720-pixel screen gives 2.5 / 4 × 720 = 450. It
            // is worked out on delivery, so a screen size changed since scripting counts.
            p = {(static_cast<float>(t.lane) + 0.5f) / 4.0f * static_cast<float>(width_),
                 engine.laneKeyLine * static_cast<float>(height_)};
        }
        Apply(input, {t.fingerId, p, t.move ? TouchPhase::Moved : t.down ? TouchPhase::Began : TouchPhase::Ended, t.time});
    }

    // Fingers that ended last frame are gone now.
    input.touches.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t;
        t.fingerId = it->first;
        t.position = f.position;
        // Measured from the position at the end of the previous poll, so several moves within one
        // frame add up to a single delta.
        t.deltaPosition = f.position - f.last;
        if (f.began) t.phase = TouchPhase::Began;
        else if (f.ended) t.phase = TouchPhase::Ended;
        else if (f.moved) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
        t.time = f.time;
        input.touches.push_back(t);
        // A touch that began and ended before a frame still shows its Began first, then Ended.
        bool remove = f.ended && !f.began;
        f.began = false;
        f.moved = false;
        f.last = f.position;
        if (remove) it = fingers_.erase(it);
        else ++it;
    }

    for (auto [key, down] : keyEvents_) input.ApplyKey(key, down);
    keyEvents_.clear();
    input.mousePosition = mouse_;
    for (auto [b, down] : mouseEvents_) input.ApplyMouseButton(b, down);
    mouseEvents_.clear();

    for (bool f : pendingFocus_) engine.RaiseFocus(f);
    pendingFocus_.clear();
    for (bool p : pendingPause_) engine.RaisePause(p);
    pendingPause_.clear();
    if (quitNext_) engine.RequestQuit();
}

void HeadlessBackend::AdvanceAudio(double dt) {
    // The part of this frame's interval that falls inside a stall does not sound.
    const double end = realTime_;
    const double begin = end - dt;
    double silent = 0;
    // The overlap of two intervals, or 0 when they do not meet. A frame from 1.00 to 1.10 with a
    // stall from 1.04 to 2.00 has 0.06 silent seconds, so sources advance by 0.04.
    for (auto [from, to] : stalls_) silent += std::max(0.0, std::min(end, to) - std::max(begin, from));
    AudioSystem::Advance(std::max(0.0, dt - silent));
}

}  // namespace engine
