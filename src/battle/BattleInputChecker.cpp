#include "battle/BattleInputChecker.h"

#include "battle/BattleCmdManager.h"
#include "battle/ScreenTranslateCalc.h"
#include "engine/input/Input.h"
#include "engine/system/Device.h"

namespace game {

namespace {

// Posts a frame's touch commands, each placed by the screen's size as the frame found it and, with a
// touch clock, on the head line at the touch's own moment.
class TouchPoster {
public:
    TouchPoster(BattleCmdManager& cmd, const std::function<double(double)>& touchClock)
        : width(engine::Screen::width()), height(engine::Screen::height()), cmd(cmd), touchClock(touchClock) {}

    void operator()(int fingerId, TouchType type, engine::Vector2 position, double time) const {
        BattleTouchArgs args;
        args.touchId = fingerId;
        args.touchType = type;
        args.normlizePos = ScreenTranslateCalc::GetNormalizePos(position, width, height);
        if (touchClock) args.headLine = touchClock(time);
        cmd.AddCmd(cmd.Factory().CreateTouchCmd(args, 0.0f, BattleCmdLevel::Normal));
    }

    const int width;
    const int height;

private:
    BattleCmdManager& cmd;
    const std::function<double(double)>& touchClock;
};

}  // namespace

void BattleInputChecker::Update() {
    if (feed) {
        UpdateFromFeed();
        return;
    }
    const std::vector<engine::TouchEvent>& events = engine::Input::touchEvents();
    const std::vector<engine::Touch>& touches = engine::Input::touches();
    if (events.empty() && touches.empty()) return;
    const TouchPoster post(cmd, touchClock);
    // Presses and releases in the order they happened.
    for (const engine::TouchEvent& e : events) {
        if (tap) tap(e, post.width, post.height);
        switch (e.phase) {
            case engine::TouchPhase::Began: post(e.fingerId, TouchType::Down, e.position, e.time); break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled: post(e.fingerId, TouchType::Up, e.position, e.time); break;
            default: break;  // a move is a hold, reported below with the frame
        }
    }
    // Fingers resting on the screen, at the frame's moment (after every change above).
    const double frameTime = engine::Input::frameTime();
    for (const engine::Touch& touch : touches) {
        if (touch.phase == engine::TouchPhase::Moved || touch.phase == engine::TouchPhase::Stationary) {
            post(touch.fingerId, TouchType::Stay, touch.position, frameTime);
        }
    }
}

void BattleInputChecker::UpdateFromFeed() {
    std::vector<engine::TouchEvent> events;
    feed(events);
    const TouchPoster post(cmd, touchClock);
    std::map<int, bool> began;
    for (const engine::TouchEvent& e : events) {
        switch (e.phase) {
            case engine::TouchPhase::Began:
                fedFingers[e.fingerId] = {e.position.x, e.position.y};
                began[e.fingerId] = true;
                post(e.fingerId, TouchType::Down, e.position, e.time);
                break;
            case engine::TouchPhase::Moved: fedFingers[e.fingerId] = {e.position.x, e.position.y}; break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                fedFingers.erase(e.fingerId);
                began.erase(e.fingerId);
                post(e.fingerId, TouchType::Up, e.position, e.time);
                break;
            default: break;
        }
    }
    const double frameTime = engine::Input::frameTime();
    for (const auto& [finger, at] : fedFingers) {
        if (!began.count(finger)) post(finger, TouchType::Stay, {at.first, at.second}, frameTime);
    }
}

}  // namespace game
