#pragma once

namespace game {

// Registers the battle presentation's component types that templates name: the quality setters, the
// frame-rate counter, the background phase controllers and the background helpers. Repeating it is
// harmless.
void RegisterBattleViewComponents();

}  // namespace game
