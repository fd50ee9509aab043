#pragma once
// Desktop stand-in for the phone's notch-query plug-in: a static initialiser that takes the current
// activity and a static query for the height of a display cut-out in pixels. Desktop windows have no
// cut-out, so the answer is 0 unless a test sets another height to see how layouts react to one.
#include <string>

namespace engine {

class NotchQuery {
public:
    // The plug-in's class name on the phone; kept so log lines and callers read the same everywhere.
    static constexpr const char* CLASS_NAME = "com.qarvel.notchlib.NotchBridge";

    static void Init() { s_initialised = true; }
    static bool initialised() { return s_initialised; }
    // Height of the cut-out in pixels (0 without one).
    static int GetNotchHeight() { return s_height; }

    // Tests only: pretend the display has a cut-out of `pixels` (0 restores the desktop answer).
    static void SetNotchHeightForTests(int pixels) { s_height = pixels; }
    static void ResetForTests() {
        s_height = 0;
        s_initialised = false;
    }

private:
    static inline int s_height = 0;
    static inline bool s_initialised = false;
};

}  // namespace engine
