/*
 * Connects names and node types to the classes that implement them, so that battle views can be
 * built from data. Components go into the engine's registry under a string key, while the
 * accompaniment tile goes into the battle's node factory under its enum value. Nothing here
 * registers itself at start-up: the function has to run before the first lookup.
 */
#include "battle_view/RegisterBattleViewComponents.h"

#include "battle/BattleNodeFactory.h"
#include "battle_view/BattleAccompanyNode.h"
#include "battle_view/BgPhaseCtrls.h"
#include "battle_view/BgQualitySetter.h"
#include "battle_view/BgSceneHelpers.h"
#include "battle_view/QualitySetter.h"
#include "battle_view/TempFPS.h"
#include "engine/core/ComponentRegistry.h"

namespace game {

void RegisterBattleViewComponents() {
    using engine::ComponentRegistry;
    // Each string is the lookup key, so renaming a class does not require changing its key, but
    // changing a key breaks templates that use it.
    ComponentRegistry::Register<QualitySetter>("QualitySetter");
    ComponentRegistry::Register<BgQualitySetter>("BgQualitySetter");
    ComponentRegistry::Register<TempFPS>("TempFPS");
    ComponentRegistry::Register<SeaPhaseCtrl>("SeaPhaseCtrl");
    ComponentRegistry::Register<SpacePhaseCtrl>("SpacePhaseCtrl");
    ComponentRegistry::Register<ForestPhaseCtrl>("ForestPhaseCtrl");
    ComponentRegistry::Register<LowpolyPhaseCtrl>("LowpolyPhaseCtrl");
    ComponentRegistry::Register<Vexa2BgPhaseCtrl>("Vexa2BgPhaseCtrl");
    ComponentRegistry::Register<BGBreathingStarCtrl>("BGBreathingStarCtrl");
    ComponentRegistry::Register<ModTimeDriver>("ModTimeDriver");
    ComponentRegistry::Register<SetFogHelper>("SetFogHelper");
    ComponentRegistry::Register<SetSkyBoxHelper>("SetSkyBoxHelper");
    // The battle's timeline builds accompaniment tiles through this.
    BattleNodeFactory::Register(PlayNodeType::Accompany, [](int32_t id, const VexaPlayNodeData* record, IBattleNodeHost& host) {
        // The node is returned in a unique_ptr, so ownership passes to the caller.
        return std::make_unique<BattleAccompanyNode>(id, record, host);
    });
}

}  // namespace game
