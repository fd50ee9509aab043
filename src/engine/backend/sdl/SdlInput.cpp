/*
 * Gathers SDL events as they are read and hands them on as one frame's input. Handle takes one
 * event at a time: it converts positions to viewport pixels, updates the finger table, and queues
 * keys, buttons, lane changes and application events. Flush then plays the queued lane changes as
 * fingers, writes everything to the InputState and moves the finger table on by a frame. Touches
 * leave in two forms: a list of every change with its time, and one phase per finger per Flush.
 * Positions depend on the sizes last given to SetViewport, so those must be current before events
 * are handled.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/InputBindings.h"

namespace engine {

// Letters and digits are mapped by their distance from the first one, so KeyCode must keep A to Z
// and Alpha0 to Alpha9 consecutive and in order: SDLK_c is two past SDLK_a and gives A + 2.
KeyCode KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// The scales are output pixels per window point: an output 1440 wide in a window 720 wide gives 2.
// A window size of zero falls back to 1 instead of dividing by it.
void SdlInputTranslator::SetViewport(const SDL_Rect& vp, int outputW, int outputH, int windowW, int windowH) {
    viewport_ = vp;
    outputW_ = outputW;
    outputH_ = outputH;
    scaleX_ = windowW > 0 ? static_cast<float>(outputW) / static_cast<float>(windowW) : 1.0f;
    scaleY_ = windowH > 0 ? static_cast<float>(outputH) / static_cast<float>(windowH) : 1.0f;
}

// Scales to output pixels, then measures y up from the viewport's bottom edge: with the viewport
// at y 100 and 1280 high, output row 300 becomes 1080. Nothing is clamped, so a point in the
// letterbox comes out negative or past the size, which InViewport relies on.
Vector2 SdlInputTranslator::FromWindowPoint(float x, float y) const {
    float px = x * scaleX_, py = y * scaleY_;
    return {px - static_cast<float>(viewport_.x), static_cast<float>(viewport_.y + viewport_.h) - py};
}

// Touch coordinates are fractions of the window, so the output size alone scales them and the
// point scale is not applied.
Vector2 SdlInputTranslator::FromNormalized(float x, float y) const {
    float px = x * static_cast<float>(outputW_), py = y * static_cast<float>(outputH_);
    return {px - static_cast<float>(viewport_.x), static_cast<float>(viewport_.y + viewport_.h) - py};
}

// Half-open on both axes: 0 is inside, the full width or height is outside.
bool SdlInputTranslator::InViewport(Vector2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(viewport_.w) && p.y < static_cast<float>(viewport_.h);
}

// Looks in fingers_, not sdlFingers_, so a lifted finger holds its id until Flush has shown its
// end: with 1 lifted but not yet flushed and 2 held, the next touch gets 3. The search stops at
// 89, just below the lane keys' ids.
int SdlInputTranslator::FreeFingerId() const {
    int id = FIRST_FINGER_TOUCH_ID;
    while (fingers_.count(id) && id < LANE_KEY_TOUCH_ID - 1) ++id;
    return id;
}

void SdlInputTranslator::Record(int id, Vector2 p, TouchPhase phase, double time) {
    TouchEvent e;
    e.fingerId = id;
    e.position = p;
    e.phase = phase;
    e.time = time;
    events_.push_back(e);
}

// The event list gets the press at once, even when the finger table has to hold it back.
void SdlInputTranslator::Down(int id, Vector2 p, double time) {
    Record(id, p, TouchPhase::Began, time);
    // A fixed id (mouse, lane key) whose end has not been shown yet keeps it: the new press waits a frame.
    auto it = fingers_.find(id);
    if (it != fingers_.end() && it->second.ended) {
        it->second.again = true;
        it->second.againPosition = p;
        it->second.againAt = time;
        return;
    }
    Finger f;
    f.position = f.last = p;
    f.began = true;
    // movedAt starts at the press time, so a finger that never moves still reports a meaningful
    // time while Stationary.
    f.beganAt = f.movedAt = time;
    fingers_[id] = f;
}

// Moves of unknown ids are dropped, so a drag that began in the letterbox stays no touch. There is
// no viewport test here: a finger that began inside may be dragged out and is still followed.
void SdlInputTranslator::Move(int id, Vector2 p, double time) {
    auto it = fingers_.find(id);
    if (it == fingers_.end() || it->second.ended || it->second.position == p) return;
    it->second.position = p;
    it->second.moved = true;
    it->second.movedAt = time;
    Record(id, p, TouchPhase::Moved, time);
}

// Only marks the end; the entry stays in fingers_ until Flush has shown it.
void SdlInputTranslator::Up(int id, double time, bool cancel) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    // Checked before `ended`, which still belongs to the earlier press; the other way round, this
    // release would be missing from the event list.
    if (f.again) {
        f.again = false;  // pressed and released again within one frame: that press is lost
        Record(id, f.againPosition, cancel ? TouchPhase::Canceled : TouchPhase::Ended, time);
        return;
    }
    if (f.ended) return;
    f.ended = true;
    f.canceled = cancel;
    f.endedAt = time;
    Record(id, f.position, cancel ? TouchPhase::Canceled : TouchPhase::Ended, time);
}

// Only real changes pass, so a release whose press was never noted, or was wiped by CancelAll,
// does nothing. Keys and pad keep separate states, so letting go of one leaves the other holding
// the lane.
void SdlInputTranslator::LaneKey(int lane, bool down, double time, LaneSource source) {
    if (lane < 0 || lane >= LANE_COUNT || laneDown_[source][lane] == down) return;
    laneDown_[source][lane] = down;
    pendingLanes_.push_back({lane, down, time, source});
}

// LaneKey ignores lanes that are already up, so only the held ones queue a release.
void SdlInputTranslator::ReleasePadLanes(double time) {
    for (int lane = 0; lane < LANE_COUNT; ++lane) LaneKey(lane, false, time, PAD);
}

// Lets go of everything at once, with held fingers ending as Canceled rather than Ended.
void SdlInputTranslator::CancelAll(double time) {
    // Up marks fingers without erasing them, so the map can be walked meanwhile.
    for (auto& [id, f] : fingers_) Up(id, time, true);
    // A lane key pressed but not yet shown never becomes a touch.
    pendingLanes_.clear();
    // With the mapping gone, later motion or lifting of these fingers is ignored until they touch
    // down anew.
    sdlFingers_.clear();
    for (auto& source : laneDown_)
        for (bool& d : source) d = false;
    // Which keys are held is not tracked here, so a release is queued for every code. It lands
    // behind presses already waiting, so Flush applies it last.
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) keys_.push_back({static_cast<KeyCode>(k), false});
    for (int b = 0; b < 3; ++b) buttons_.push_back({b, false});
}

void SdlInputTranslator::Handle(const SDL_Event& e, double time) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // made from a touch we already have
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vector2 p = FromWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            mouse_ = p;
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b >= 0) buttons_.push_back({b, down});
            if (b == 0) {
                // A press must start inside the viewport to become a finger, but a release counts
                // anywhere, or a drag ending in the letterbox would never end.
                if (down && InViewport(p)) Down(MOUSE_TOUCH_ID, p, time);
                else if (!down) Up(MOUSE_TOUCH_ID, time);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vector2 p = FromWindowPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            mouse_ = p;
            if (e.motion.state & SDL_BUTTON_LMASK) Move(MOUSE_TOUCH_ID, p, time);
            break;
        }
        case SDL_FINGERDOWN: {
            Vector2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
            if (!InViewport(p) || sdlFingers_.count(e.tfinger.fingerId)) break;
            int id = FreeFingerId();
            sdlFingers_[e.tfinger.fingerId] = id;
            Down(id, p, time);
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = sdlFingers_.find(e.tfinger.fingerId);
            if (it != sdlFingers_.end()) Move(it->second, FromNormalized(e.tfinger.x, e.tfinger.y), time);
            break;
        }
        case SDL_FINGERUP: {
            auto it = sdlFingers_.find(e.tfinger.fingerId);
            if (it == sdlFingers_.end()) break;
            // Up ends the finger at its stored position, so the lifting point has to be stored
            // first.
            Move(it->second, FromNormalized(e.tfinger.x, e.tfinger.y), time);
            Up(it->second, time);
            sdlFingers_.erase(it);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) break;
            KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::F11 && down) fullscreenToggle_ = true;
            // Noted before the lane test, so the list also holds keys that are bound to lanes.
            if (down) scancodes_.push_back(static_cast<int>(e.key.keysym.scancode));
            // A lane key is taken by where it sits on the keyboard, whatever the layout prints on it,
            // and is only the lane: it does not also move the menus' focus or press Return.
            const int lane = InputBindings::LaneOfKey(static_cast<int>(e.key.keysym.scancode));
            if (lane >= 0) LaneKey(lane, down, time, KEY);
            else if (k != KeyCode::None) keys_.push_back({k, down});
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const int button = e.cbutton.button;
            if (down) padButtons_.push_back(button);
            const int lane = InputBindings::LaneOfPadButton(button);
            if (lane >= 0) {
                // A button bound to a lane stops here and does not also act as its menu key.
                LaneKey(lane, down, time, PAD);
                break;
            }
            KeyCode k = KeyCode::None;
            switch (button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: k = KeyCode::UpArrow; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = KeyCode::DownArrow; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = KeyCode::LeftArrow; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = KeyCode::RightArrow; break;
                case SDL_CONTROLLER_BUTTON_A: k = KeyCode::Return; break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_START: k = KeyCode::Escape; break;
                default: break;
            }
            if (k != KeyCode::None) keys_.push_back({k, down});
            break;
        }
        case SDL_DROPFILE:
            // SDL hands over the path's memory with the event.
            if (e.drop.file) {
                Input::PushDroppedFile(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focus_.push_back(true);
                    SetAway(minimized_, false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Releases that happen while we are away never reach us: let go of everything now.
                    CancelAll(time);
                    focus_.push_back(false);
                    SetAway(minimized_, true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: SetAway(true, unfocused_); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                // Clears only the minimised half; the pause lasts until focus is back too.
                case SDL_WINDOWEVENT_SHOWN: SetAway(false, unfocused_); break;
                case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                default: break;
            }
            break;
        default: break;
    }
}

// Queues a pause only when the combined state flips. Losing focus queues true, minimising and
// restoring after that queue nothing, and regaining focus queues false.
void SdlInputTranslator::SetAway(bool minimized, bool unfocused) {
    // A desktop game the player has left, minimised or switched away from, is paused as a phone game
    // in the background is; it resumes when the window is both shown and focused again.
    const bool was = minimized_ || unfocused_;
    minimized_ = minimized;
    unfocused_ = unfocused;
    const bool now = minimized_ || unfocused_;
    if (now != was) pause_.push_back(now);
}

// Reading clears the flag, so several F11 presses between two reads count as one.
bool SdlInputTranslator::TakeFullscreenToggle() {
    bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
}

// Lane changes come first because they create fingers and events that the later steps then sort
// and show.
void SdlInputTranslator::Flush(InputState& input, Engine* engine) {
    // Lane keys press at the judge line, in the lane's centre.
    float lineY = engine ? engine->laneKeyLine : 0.2f;
    const bool suspended = engine && engine->laneInputSuspended;
    for (const LaneChange& c : pendingLanes_) {
        int id = (c.source == PAD ? PAD_LANE_TOUCH_ID : LANE_KEY_TOUCH_ID) + c.lane;
        // Releases still pass while suspended, so a lane held from before can end; Up ignores an
        // id that has no finger.
        if (c.down && suspended) continue;  // the press chooses a binding, it plays nothing
        if (c.down) {
            // Lane 1 in a 720 x 1280 viewport with the line at 0.2 gives x = 1.5 / 4 * 720 = 270
            // and y = 256.
            Vector2 p{(static_cast<float>(c.lane) + 0.5f) / LANE_COUNT * static_cast<float>(viewport_.w),
                      lineY * static_cast<float>(viewport_.h)};
            Down(id, p, c.time);
        } else {
            Up(id, c.time);
        }
    }
    pendingLanes_.clear();
    // Lane keys were recorded just now, the rest as they came: one clock, so their times give the order.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.time < b.time; });
    // Swapping hands the list over and takes back the old one, whose memory is reused once
    // cleared.
    input.touchEvents.swap(events_);
    events_.clear();

    // Fingers that ended last frame are gone now; one that began and ended between two frames shows
    // Began in this frame and Ended in the next, so a quick tap is never lost.
    input.touches.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t;
        t.fingerId = it->first;
        t.position = f.position;
        t.deltaPosition = f.position - f.last;
        // Began is tested before ended, so a tap shorter than a frame shows its start first.
        if (f.began) {
            t.phase = TouchPhase::Began;
            t.time = f.beganAt;
        } else if (f.ended) {
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            t.time = f.endedAt;
        } else {
            t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
            t.time = f.movedAt;
        }
        input.touches.push_back(t);
        // True only when this pass showed the end; it must be worked out before `began` is cleared
        // below.
        bool remove = f.ended && !f.began;
        f.began = false;
        f.moved = false;
        f.last = f.position;
        // The waiting press takes over the same entry and shows from the next Flush. Press,
        // release and press within one frame thus appear as Began, Ended, Began over three.
        if (remove && f.again) {
            Finger next;
            next.position = next.last = f.againPosition;
            next.began = true;
            next.beganAt = next.movedAt = f.againAt;
            f = next;
            ++it;
        } else if (remove) {
            it = fingers_.erase(it);
        } else {
            ++it;
        }
    }

    for (auto [key, down] : keys_) input.ApplyKey(key, down);
    keys_.clear();
    input.scancodesDown.swap(scancodes_);
    scancodes_.clear();
    input.padButtonsDown.swap(padButtons_);
    padButtons_.clear();
    input.mousePosition = mouse_;
    for (auto [b, down] : buttons_) input.ApplyMouseButton(b, down);
    buttons_.clear();

    if (engine) {
        for (bool f : focus_) engine->RaiseFocus(f);
        for (bool p : pause_) engine->RaisePause(p);
        // quit_ is not cleared, so the request is repeated on each Flush that has an engine.
        if (quit_) engine->RequestQuit();
    }
    // Emptied even without an engine, so focus and pause changes are not saved up for a later one.
    focus_.clear();
    pause_.clear();
}

}  // namespace engine
