/*
 * Maps keys and gamepad buttons to lanes through a process-wide cache of the two stored
 * preferences. Every lookup and change first goes through Fresh(), which parses the preferences
 * again when their generation number has moved. A change is tried on a copy of the set, and only
 * an accepted one reaches the cache and is saved. Parsing and binding apply the same limits, so
 * what Join() writes for an accepted set can be read back by Parse().
 */
#include "engine/input/InputBindings.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/system/Preferences.h"

namespace engine {
namespace {

constexpr int kScanEscape = 41, kScanF3 = 60, kScanF11 = 68;
constexpr int kMaxScancode = 512;  // SDL_NUM_SCANCODES
constexpr int kPadA = 0, kPadB = 1, kPadBack = 4, kPadGuide = 5, kPadStart = 6;
constexpr int kPadDpadUp = 11, kPadDpadRight = 14;
constexpr int kMaxPadButton = 21;  // SDL_CONTROLLER_BUTTON_MAX

// The parsed bindings and the Preferences generation they were read at. `loaded` forces the first
// read, whatever number the generation starts from.
struct Cache {
    bool loaded = false;
    unsigned generation = 0;
    std::array<int, InputBindings::kLanes> keys = InputBindings::kDefaultKeys;
    std::array<int, InputBindings::kLanes> pad = InputBindings::kDefaultPadButtons;
};
Cache& C() {
    static Cache c;
    return c;
}

// Four distinct numbers, each allowed by `ok`, or nothing.
bool Parse(const std::string& text, bool (*ok)(int), std::array<int, InputBindings::kLanes>& out) {
    // Filled apart from `out`, which is written only on success, so a caller's defaults survive a
    // bad text.
    std::array<int, InputBindings::kLanes> v{};
    std::stringstream in(text);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ',')) {
        // A fifth number fails here, before it could be written past the end of the array.
        if (n >= InputBindings::kLanes) return false;
        try {
            size_t used = 0;
            int x = std::stoi(part, &used);
            // Blanks around a number are accepted but other trailing text is not: "7, 9 ,13,14"
            // passes, while in "7x,9,13,14" the x found at `used` refuses the whole text.
            if (part.find_first_not_of(" \t", used) != std::string::npos || !ok(x)) return false;
            v[static_cast<size_t>(n++)] = x;
        } catch (...) {
            // std::stoi throws on an empty part, on text without a number and on a value too large
            // for int; all count as a bad setting.
            return false;
        }
    }
    // Too few numbers, as in "7,9,13", are refused rather than filled up.
    if (n != InputBindings::kLanes) return false;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (v[static_cast<size_t>(i)] == v[static_cast<size_t>(j)]) return false;
    out = v;
    return true;
}

std::string Join(const std::array<int, InputBindings::kLanes>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// Scancode 0 is SDL's "unknown" key, so the range starts at 1; pad buttons start at 0.
bool KeyAllowed(int k) { return k > 0 && k < kMaxScancode && !InputBindings::IsReservedKey(k); }
bool PadAllowed(int b) { return b >= 0 && b < kMaxPadButton && !InputBindings::IsReservedPadButton(b); }

Cache& Fresh() {
    Cache& c = C();
    // The usual path: nothing is parsed while the generation stays the same, which keeps lookups
    // on each key press cheap.
    if (c.loaded && c.generation == Preferences::generation()) return c;
    c.loaded = true;
    c.generation = Preferences::generation();
    // Defaults go in before parsing, so a preference that is missing or refused leaves them
    // standing. Keys and pad are judged apart: a bad LaneKeys does not discard a good PadButtons.
    c.keys = InputBindings::kDefaultKeys;
    c.pad = InputBindings::kDefaultPadButtons;
    const std::string keys = Preferences::GetString("LaneKeys");
    if (!keys.empty() && !Parse(keys, KeyAllowed, c.keys))
        Log::Warning("Preferences: LaneKeys \"" + keys + "\" is not four distinct keys; D F J K apply");
    const std::string pad = Preferences::GetString("PadButtons");
    if (!pad.empty() && !Parse(pad, PadAllowed, c.pad))
        Log::Warning("Preferences: PadButtons \"" + pad + "\" is not four distinct buttons; the defaults apply");
    return c;
}

// Changes `set` only when it returns ok. Lanes count from 0 in the code and from 1 in the
// messages: with the default keys, giving lane 0 scancode 9 is refused with "F already plays lane
// 2: choose another key".
InputBindings::Result Bind(std::array<int, InputBindings::kLanes>& set, int lane, int input, bool reserved,
                           bool inRange, const std::string& name, const char* what) {
    if (lane < 0 || lane >= InputBindings::kLanes) return {false, "There is no lane " + std::to_string(lane + 1)};
    if (!inRange) return {false, std::string("That ") + what + " cannot play a lane"};
    if (reserved) return {false, name + " is kept for the menus: choose another " + what};
    // The lane's own entry is skipped, so binding the input it already has succeeds. The
    // distinctness kept here is what Parse() demands when the setting is read again.
    for (int other = 0; other < InputBindings::kLanes; ++other)
        if (other != lane && set[static_cast<size_t>(other)] == input)
            return {false, name + " already plays lane " + std::to_string(other + 1) + ": choose another " + what};
    set[static_cast<size_t>(lane)] = input;
    return {true, name + " plays lane " + std::to_string(lane + 1)};
}

}  // namespace

std::array<int, InputBindings::kLanes> InputBindings::laneKeys() { return Fresh().keys; }
std::array<int, InputBindings::kLanes> InputBindings::padButtons() { return Fresh().pad; }

int InputBindings::LaneOfKey(int scancode) {
    const auto& k = Fresh().keys;
    // The numbers in a set are distinct, so the first match is the only one. With the defaults,
    // scancode 13 sits at index 2 and gives lane 2.
    for (int i = 0; i < kLanes; ++i)
        if (k[static_cast<size_t>(i)] == scancode) return i;
    return -1;
}

int InputBindings::LaneOfPadButton(int button) {
    const auto& p = Fresh().pad;
    for (int i = 0; i < kLanes; ++i)
        if (p[static_cast<size_t>(i)] == button) return i;
    return -1;
}

bool InputBindings::IsReservedKey(int k) { return k == kScanEscape || k == kScanF11 || k == kScanF3; }

bool InputBindings::IsReservedPadButton(int b) {
    // The D-pad is tested as a range because SDL numbers its four directions in a row, 11 to 14.
    return b == kPadA || b == kPadB || b == kPadBack || b == kPadGuide || b == kPadStart ||
           (b >= kPadDpadUp && b <= kPadDpadRight);
}

InputBindings::Result InputBindings::SetLaneKey(int lane, int scancode) {
    Cache& c = Fresh();
    // Bind() works on a copy, so a refusal leaves the cached keys untouched.
    auto keys = c.keys;
    Result r = Bind(keys, lane, scancode, IsReservedKey(scancode), scancode > 0 && scancode < kMaxScancode,
                    KeyName(scancode), "key");
    if (!r.ok) return r;
    // The cache is updated at once, so the binding applies even before the preferences are read
    // again.
    c.keys = keys;
    Preferences::SetString("LaneKeys", Join(keys));
    Preferences::Save();
    return r;
}

InputBindings::Result InputBindings::SetPadButton(int lane, int button) {
    Cache& c = Fresh();
    auto pad = c.pad;
    Result r = Bind(pad, lane, button, IsReservedPadButton(button), button >= 0 && button < kMaxPadButton,
                    PadButtonName(button), "button");
    if (!r.ok) return r;
    c.pad = pad;
    Preferences::SetString("PadButtons", Join(pad));
    Preferences::Save();
    return r;
}

void InputBindings::ResetToDefaults() {
    Cache& c = Fresh();
    c.keys = kDefaultKeys;
    c.pad = kDefaultPadButtons;
    // The defaults are written out as text rather than the entries being removed, so both
    // preferences exist after a reset.
    Preferences::SetString("LaneKeys", Join(c.keys));
    Preferences::SetString("PadButtons", Join(c.pad));
    Preferences::Save();
}

// Names follow the US layout, since a scancode is a place and not a character: 20 gives 'A' + 16,
// "Q", even on a keyboard where that key prints another letter.
std::string InputBindings::KeyName(int k) {
    if (k >= 4 && k <= 29) return std::string(1, static_cast<char>('A' + (k - 4)));
    if (k >= 30 && k <= 38) return std::string(1, static_cast<char>('1' + (k - 30)));
    // The digit row runs 1 to 9 and then 0, so 0 falls outside the arithmetic above; keypad 0 is a
    // separate case for the same reason.
    if (k == 39) return "0";
    if (k >= 58 && k <= 69) return "F" + std::to_string(k - 57);
    if (k >= 89 && k <= 97) return "Keypad " + std::to_string(k - 88);
    switch (k) {
        case 40: return "Return";
        case 41: return "Escape";
        case 42: return "Backspace";
        case 43: return "Tab";
        case 44: return "Space";
        case 45: return "-";
        case 46: return "=";
        case 47: return "[";
        case 48: return "]";
        case 49: return "\\";
        case 51: return ";";
        case 52: return "'";
        case 53: return "`";
        case 54: return ",";
        case 55: return ".";
        case 56: return "/";
        case 57: return "Caps Lock";
        case 79: return "Right";
        case 80: return "Left";
        case 81: return "Down";
        case 82: return "Up";
        case 98: return "Keypad 0";
        case 224: return "Left Ctrl";
        case 225: return "Left Shift";
        case 226: return "Left Alt";
        case 228: return "Right Ctrl";
        case 229: return "Right Shift";
        case 230: return "Right Alt";
        default: return "Key " + std::to_string(k);
    }
}

std::string InputBindings::PadButtonName(int b) {
    // Indexed by SDL button number, so the order matters and there must be kMaxPadButton entries.
    // The default buttons 9, 2, 3, 10 read "LB", "X", "Y", "RB".
    static const char* names[] = {"A",       "B",        "X",         "Y",         "Back",      "Guide",   "Start",
                                  "L3",      "R3",       "LB",        "RB",        "Up",        "Down",    "Left",
                                  "Right",   "Misc",     "Paddle 1",  "Paddle 2",  "Paddle 3",  "Paddle 4", "Touchpad"};
    if (b >= 0 && b < kMaxPadButton) return names[b];
    return "Button " + std::to_string(b);
}

}  // namespace engine
