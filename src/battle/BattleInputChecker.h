#pragma once
// Reads the frame's touches and posts one touch command per touch: a finger that went down is a
// press, a finger that stays (moved or not) a hold, a finger lifted or cancelled a release. Presses
// and releases are taken from the frame's list of changes, each with the moment it happened, so a
// quick tap between two frames is both pressed and released and each is placed on the field as it
// stood at its own moment; holds are reported at the frame.
#include <functional>

namespace engine {
struct TouchEvent;
}

namespace game {

class BattleCmdManager;

class BattleInputChecker {
public:
    explicit BattleInputChecker(BattleCmdManager& cmdManager) : cmd(cmdManager) {}

    // Gives the head line (beat divisions) at a moment on the backend's clock; without it touches are
    // placed wherever the head line stands when their commands run.
    void SetTouchClock(std::function<double(double time)> headLineAt) { touchClock = std::move(headLineAt); }

    // Hears every change the battle takes (a press, a move, a release), in order, before it is posted.
    void SetTap(std::function<void(const engine::TouchEvent&, int width, int height)> tap) { this->tap = std::move(tap); }

    void Update();

private:
    BattleCmdManager& cmd;
    std::function<double(double)> touchClock;
    std::function<void(const engine::TouchEvent&, int, int)> tap;
};

}  // namespace game
