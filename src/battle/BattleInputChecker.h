#pragma once
// Reads the frame's touches and posts one touch command per touch: a finger that went down is a
// press, a finger that stays (moved or not) a hold, a finger lifted or cancelled a release. Presses
// and releases are taken from the frame's list of changes, each with the moment it happened, so a
// quick tap between two frames is both pressed and released and each is placed on the field as it
// stood at its own moment; holds are reported at the frame.
#include <functional>
#include <map>
#include <utility>
#include <vector>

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

    // Takes the touch changes from `feed` instead of the player (a replay played back): the player's
    // own touches are then ignored, and fingers the feed holds down are held at every frame.
    void SetFeed(std::function<void(std::vector<engine::TouchEvent>& events)> feed) { this->feed = std::move(feed); }
    bool Fed() const { return static_cast<bool>(feed); }

    void Update();

private:
    void UpdateFromFeed();

    BattleCmdManager& cmd;
    std::function<double(double)> touchClock;
    std::function<void(const engine::TouchEvent&, int, int)> tap;
    std::function<void(std::vector<engine::TouchEvent>&)> feed;
    std::map<int, std::pair<float, float>> fedFingers;  // finger -> where it rests
};

}  // namespace game
