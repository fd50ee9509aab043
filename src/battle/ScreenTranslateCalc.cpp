#include "battle/ScreenTranslateCalc.h"

#include "engine/system/Device.h"

namespace game {

BattleVector2 ScreenTranslateCalc::GetNormalizePos(engine::Vector2 screenPos) const {
    return GetNormalizePos(screenPos, engine::Screen::width(), engine::Screen::height());
}

BattleVector2 ScreenTranslateCalc::GetNormalizePos(engine::Vector2 screenPos, int screenWidth, int screenHeight) {
    // A zero-sized screen would give infinities that the lane math cannot place; report the origin.
    if (screenWidth <= 0 || screenHeight <= 0) return {};
    return {screenPos.x / static_cast<float>(screenWidth), screenPos.y / static_cast<float>(screenHeight)};
}

}  // namespace game
