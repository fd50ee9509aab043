#include "engine/backend/headless/HeadlessBackend.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace engine {

void HeadlessBackend::TouchDown(int id, Vector2 p) {
    auto& f = fingers_[id];
    f = Finger{p, p, true, false, false};
}

void HeadlessBackend::TouchMove(int id, Vector2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second.position = p;
    it->second.moved = true;
}

void HeadlessBackend::TouchUp(int id) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) it->second.ended = true;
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
    std::vector<std::function<void(HeadlessBackend&)>> actions;
    for (auto it = range.first; it != range.second; ++it) actions.push_back(it->second);
    script_.erase(range.first, range.second);
    for (auto& a : actions) a(*this);

    realTime_ += step_;

    // Fingers that ended last frame are gone now.
    input.touches.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t;
        t.fingerId = it->first;
        t.position = f.position;
        t.deltaPosition = f.position - f.last;
        if (f.began) t.phase = TouchPhase::Began;
        else if (f.ended) t.phase = TouchPhase::Ended;
        else if (f.moved) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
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

void HeadlessBackend::AdvanceAudio(double dt) { AudioSystem::Advance(dt); }

}  // namespace engine
