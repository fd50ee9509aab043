#pragma once
// Screen pixels (origin at the bottom left of the game's viewport) to a normalised position 0..1.
#include "app/InnerSingleton.h"
#include "battle/BattleTouchTypes.h"
#include "engine/core/Math.h"

namespace game {

class ScreenTranslateCalc : public InnerSingleton<ScreenTranslateCalc> {
public:
    // Divides by the engine's current screen size.
    BattleVector2 GetNormalizePos(engine::Vector2 screenPos) const;
    static BattleVector2 GetNormalizePos(engine::Vector2 screenPos, int screenWidth, int screenHeight);
};

}  // namespace game
