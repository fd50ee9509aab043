#pragma once

namespace game {

// Registers the battle's resource-side component types that templates may name:
// "MusicTimingBinder" (song templates) and "BattlePreloader".
void RegisterBattleResComponents();

}  // namespace game
