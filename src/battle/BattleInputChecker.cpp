#include "battle/BattleInputChecker.h"

#include "battle/BattleCmdManager.h"
#include "battle/ScreenTranslateCalc.h"
#include "engine/input/Input.h"
#include "engine/system/Device.h"

namespace game {
namespace {

TouchType ToTouchType(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return TouchType::Down;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary: return TouchType::Stay;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled: break;
    }
    return TouchType::Up;
}

}  // namespace

void BattleInputChecker::Update() {
    const std::vector<engine::Touch>& touches = engine::Input::touches();
    if (touches.empty()) return;
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    for (const engine::Touch& touch : touches) {
        BattleTouchArgs args;
        args.touchId = touch.fingerId;
        args.touchType = ToTouchType(touch.phase);
        args.normlizePos = ScreenTranslateCalc::GetNormalizePos(touch.position, width, height);
        cmd.AddCmd(cmd.Factory().CreateTouchCmd(args, 0.0f, BattleCmdLevel::Normal));
    }
}

}  // namespace game
