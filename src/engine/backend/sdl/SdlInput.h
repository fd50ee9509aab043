#pragma once
// Turns SDL events into the frame's input. Fingers: the left mouse button is finger 0; SDL touch fingers
// get the smallest free id from 1 (stable while the finger is down), so real touches stay below the
// battle's automatic touch ids (100 and up); mouse events that SDL makes from touches are dropped so a
// touch never counts twice. The lane keys (InputBindings, by scancode: D, F, J, K unless rebound) press
// lanes 0 to 3 at the judge line (ids 90 to 93), the lane buttons of a gamepad likewise (ids 94 to 97,
// so a key and a button on the same lane are two fingers). The other pad buttons stand for keys: the
// D-pad for the arrows, A for Return, B and Start for Escape. Positions are viewport pixels, origin bottom left; a finger that goes down in the letterbox
// is ignored. Escape is the back key (KeyCode::Escape), F11 asks for fullscreen, focus becomes application
// focus; losing focus or minimising is the application pause (until the window is shown and focused
// again); closing the window asks the game to quit.
//
// Time: Handle takes the moment the event was read (the backend's RealTime clock; the backend reads
// events at 1 kHz or more while it waits for the next frame). Each finger remembers when it last
// changed (Touch::time) and every change is listed, in order, in the frame's touchEvents.
#include <SDL.h>

#include <map>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class Engine;

class SdlInputTranslator {
public:
    static constexpr int MOUSE_TOUCH_ID = 0;
    static constexpr int FIRST_FINGER_TOUCH_ID = 1;
    static constexpr int LANE_KEY_TOUCH_ID = 90;  // lanes 0..3 use 90..93
    static constexpr int PAD_LANE_TOUCH_ID = 94;  // a gamepad's lanes 0..3 use 94..97
    static constexpr int LANE_COUNT = 4;

    // The viewport inside the output, in output pixels (SDL's top-left origin), and the output's size
    // against the window's size in points (high-DPI screens have more pixels than points).
    void SetViewport(const SDL_Rect& viewport, int outputWidth, int outputHeight, int windowWidth, int windowHeight);

    // Takes one event read at `time` (backend RealTime seconds); the frame's input is written by Flush.
    void Handle(const SDL_Event& e, double time = 0);
    // Writes the touches, keys and mouse collected since the last Flush and raises application events
    // on `engine` (may be null: events are then only counted).
    void Flush(InputState& input, Engine* engine);

    // A gamepad went away: the lanes its buttons held are let go.
    void ReleasePadLanes(double time);

    bool TakeFullscreenToggle();
    bool quitRequested() const { return quit_; }

private:
    struct Finger {
        Vector2 position, last;
        bool began = false, ended = false, moved = false, canceled = false;
        // Pressed again before its end was shown: the new press begins in the frame after the end.
        bool again = false;
        Vector2 againPosition;
        // When it began, last moved and ended: the frame's touch shows the time of the phase it shows.
        double beganAt = 0, movedAt = 0, endedAt = 0, againAt = 0;
    };
    enum LaneSource { KEY = 0, PAD = 1 };
    struct LaneChange {
        int lane;
        bool down;
        double time;
        LaneSource source;
    };
    Vector2 FromWindowPoint(float x, float y) const;  // window points -> viewport pixels
    Vector2 FromNormalized(float x, float y) const;   // 0..1 of the window -> viewport pixels
    bool InViewport(Vector2 p) const;
    void Down(int id, Vector2 p, double time);
    void Move(int id, Vector2 p, double time);
    void Up(int id, double time, bool cancel = false);
    void Record(int id, Vector2 p, TouchPhase phase, double time);
    int FreeFingerId() const;
    void LaneKey(int lane, bool down, double time, LaneSource source = KEY);
    void CancelAll(double time);

    SDL_Rect viewport_{0, 0, 720, 1280};
    float scaleX_ = 1, scaleY_ = 1;
    int outputW_ = 720, outputH_ = 1280;
    std::map<int, Finger> fingers_;
    std::map<SDL_FingerID, int> sdlFingers_;
    std::vector<std::pair<KeyCode, bool>> keys_;
    std::vector<std::pair<int, bool>> buttons_;
    std::vector<LaneChange> pendingLanes_;  // turned into touches at Flush, where the judge line is known
    std::vector<TouchEvent> events_;         // every change since the last Flush
    Vector2 mouse_{};
    std::vector<bool> focus_, pause_;
    void SetAway(bool minimized, bool unfocused);
    bool minimized_ = false, unfocused_ = false;
    bool fullscreenToggle_ = false;
    bool quit_ = false;
    bool laneDown_[2][LANE_COUNT] = {};
    std::vector<int> scancodes_, padButtons_;  // went down since the last Flush
};

// SDL key to the game's key code (None when the game has no name for it).
KeyCode KeyFromSdl(SDL_Keycode key);

}  // namespace engine
