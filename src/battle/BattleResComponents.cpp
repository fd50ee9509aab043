/*
 * Binds two component names to their C++ types; each string must match the name a template uses.
 */
#include "battle/BattleResComponents.h"

#include "battle/BattlePreloader.h"
#include "battle/MusicTimingBinder.h"
#include "engine/core/ComponentRegistry.h"

namespace game {

void RegisterBattleResComponents() {
    engine::ComponentRegistry::Register<MusicTimingBinder>("MusicTimingBinder");
    engine::ComponentRegistry::Register<BattlePreloader>("BattlePreloader");
}

}  // namespace game
