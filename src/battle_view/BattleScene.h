#pragma once
// The battle scene: the battle camera, the battle canvas "CanvasBattle" with the lanes and the hit
// band "Tracks" (from the template "Battle/Scene/BattleField"), and the battle controller wired to the
// game's services. The controller starts on the next frame and loads the song the player chose.
#include "battle/IBattleCmdContext.h"
#include "engine/core/Scene.h"

namespace game {

// windows: the battle windows (the window manager's adapter); may be null. The controller is then
// BattleMainController::Instance().
void BuildBattleScene(engine::Scene& scene, IBattleCmdWindows* windows);

}  // namespace game
