#pragma once
// The frame's input, written by the backend at the start of every frame and read by the game.
// Positions are in screen pixels of the game's viewport with the origin at the bottom left.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
    // When this touch last changed (began, moved or ended), in seconds on the backend's RealTime()
    // clock: the moment it happened, not the frame that reads it.
    double time = 0;
};

// One change of one finger, stamped with the moment it happened. A frame lists every change since the
// previous frame in the order they happened, so a finger that goes down and up between two frames
// gives a Began and an Ended here even though `touches` shows only its last state.
struct TouchEvent {
    int fingerId = 0;
    Vector2 position{};
    TouchPhase phase = TouchPhase::Began;
    double time = 0;  // backend RealTime() seconds
};

enum class KeyCode {
    None, Escape, Space, Return, Backspace, Tab, F11,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Count
};

struct InputState {
    std::vector<Touch> touches;
    std::vector<TouchEvent> touchEvents;
    // The backend RealTime() at which this frame's input was collected and its audio positions read:
    // a touch `dt` seconds before it happened `dt` seconds of audio earlier.
    double frameTime = 0;
    bool keys[static_cast<int>(KeyCode::Count)] = {};
    bool keysDown[static_cast<int>(KeyCode::Count)] = {};
    bool keysUp[static_cast<int>(KeyCode::Count)] = {};
    Vector2 mousePosition{};
    bool mouseButtons[3] = {};
    bool mouseDown[3] = {};
    bool mouseUp[3] = {};
    // Every key (by scancode, its place on the keyboard) and gamepad button (SDL game controller
    // button number) that went down this frame, in order: what a window waiting for a new binding reads.
    std::vector<int> scancodesDown;
    std::vector<int> padButtonsDown;

    // A key or mouse button going down or up this frame; edges are counted only on a real change.
    void ApplyKey(KeyCode key, bool down) {
        int k = static_cast<int>(key);
        if (down && !keys[k]) keysDown[k] = true;
        if (!down && keys[k]) keysUp[k] = true;
        keys[k] = down;
    }
    void ApplyMouseButton(int b, bool down) {
        if (b < 0 || b > 2) return;
        if (down && !mouseButtons[b]) mouseDown[b] = true;
        if (!down && mouseButtons[b]) mouseUp[b] = true;
        mouseButtons[b] = down;
    }

    void BeginFrame() {
        for (auto& k : keysDown) k = false;
        for (auto& k : keysUp) k = false;
        for (auto& m : mouseDown) m = false;
        for (auto& m : mouseUp) m = false;
        scancodesDown.clear();
        padButtonsDown.clear();
    }
};

class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Every touch change since the previous frame, oldest first, each with its own time.
    static const std::vector<TouchEvent>& touchEvents();
    // The RealTime() this frame's input and audio positions belong to.
    static double frameTime();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static const std::vector<int>& scancodesDown();
    static const std::vector<int>& padButtonsDown();

    // Where desktop players' lane keys press: the battle tells the input the judge line's height
    // (normalised 0..1 from the bottom). Keyboard backends turn the lane keys (InputBindings) into touches there.
    static void SetLaneKeyLine(float normalizedY);
    static float laneKeyLine();
    // Lane keys and pad buttons press no lanes while suspended (a binding is being chosen).
    static void SetLaneInputSuspended(bool on);

    // Files the player dropped onto the window, oldest first, until someone takes them.
    static void PushDroppedFile(std::string path);
    static std::vector<std::string> TakeDroppedFiles();
};

}  // namespace engine
