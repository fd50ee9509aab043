#pragma once
// Which keys and gamepad buttons play the four lanes. Keys are taken by their physical place on the
// keyboard (SDL scancodes, the USB usage numbers), so D F J K stay under the same fingers on any layout;
// gamepad buttons are SDL game controller button numbers. Stored in Preferences as "LaneKeys" and
// "PadButtons" (four comma-separated numbers each); a stored value that is not four distinct, allowed
// numbers is ignored for the defaults.
//
// Some inputs are never lanes: the keys Escape (back), F11 (fullscreen) and F3 (frame-time overlay),
// and the pad buttons that move through the menus (the D-pad, A presses, B and Start go back, Back and
// Guide). A binding that would take one of them, or an input another lane already has, is refused with
// a reason the player can read.
#include <array>
#include <string>

namespace engine {

class InputBindings {
public:
    static constexpr int kLanes = 4;
    // SDL_SCANCODE_D, _F, _J, _K.
    static constexpr std::array<int, kLanes> kDefaultKeys{7, 9, 13, 14};
    // Left shoulder, X, Y, right shoulder: left to right on the pad, and none of them is a menu button,
    // so A, B and the D-pad keep working on the pause card and the result window during a run.
    static constexpr std::array<int, kLanes> kDefaultPadButtons{9, 2, 3, 10};

    struct Result {
        bool ok = false;
        std::string message;  // why it was refused, or what was bound
    };

    static std::array<int, kLanes> laneKeys();
    static std::array<int, kLanes> padButtons();
    // The lane a scancode or pad button plays, or -1.
    static int LaneOfKey(int scancode);
    static int LaneOfPadButton(int button);

    // Binds, stores in Preferences (saved at once) and applies from the next press.
    static Result SetLaneKey(int lane, int scancode);
    static Result SetPadButton(int lane, int button);
    static void ResetToDefaults();

    static bool IsReservedKey(int scancode);
    static bool IsReservedPadButton(int button);
    // What the player sees for a key or button ("D", "F3", "LB", "X").
    static std::string KeyName(int scancode);
    static std::string PadButtonName(int button);
};

}  // namespace engine
