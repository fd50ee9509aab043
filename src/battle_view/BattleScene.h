#pragma once
// The battle scene: the battle camera, the battle canvas "CanvasBattle" with the lanes and the hit
// band "Tracks" (from the template "Battle/Scene/BattleField"), and the battle controller wired to the
// game's services. The controller starts on the next frame and loads the song the player chose.
#include <string>

#include "battle/IBattleCmdContext.h"
#include "engine/core/Scene.h"

namespace game {

// windows: the battle windows (the window manager's adapter); may be null. The controller is then
// BattleMainController::Instance(). backgroundSkin: a background other than the battle's own
// ("Default"), for tools and tests; empty keeps the battle's.
void BuildBattleScene(engine::Scene& scene, IBattleCmdWindows* windows, const std::string& backgroundSkin = {});

}  // namespace game
