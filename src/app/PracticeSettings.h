#pragma once
// A practice run as the player chose it: the song at half, three quarters or its own speed, from its
// beginning or from a third or two thirds of the way in, with failing turned off and nothing stored.
// Chosen on a song's row (or by `tiles play --practice`), read by the battle when it starts.
#include <cstdint>
#include <string>

namespace game {

struct PracticeSettings {
    float speed = 1.0f;      // 0.5, 0.75 or 1
    int32_t startThird = 0;  // 0, 1 or 2: how many thirds of the song go by before the run starts

    static bool IsSpeed(float s) { return s == 0.5f || s == 0.75f || s == 1.0f; }
    static bool IsStart(int32_t third) { return third >= 0 && third <= 2; }
    // "0.75×", "from 2/3" and the like, for the windows.
    std::string SpeedLabel() const { return speed == 0.5f ? "0.5\u00d7" : speed == 0.75f ? "0.75\u00d7" : "1.0\u00d7"; }
    std::string StartLabel() const { return startThird == 1 ? "1/3" : startThird == 2 ? "2/3" : "start"; }
    bool operator==(const PracticeSettings&) const = default;
};

}  // namespace game
