#include "battle_view/BattleBgManager.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "resources/ResourceMgr.h"

namespace game {

BattleBgManager::BattleBgManager(const std::string& bgName) {
    const std::string path = "Battle/Background/" + bgName + "/BG_" + bgName;
    ResourceMgr* set = ResourceMgr::singleton();
    engine::GameObject* made = set ? set->AddGameInstance(path) : nullptr;
    if (made) {
        background = made;
        std::vector<engine::Component*> components;
        made->GetComponentsInChildren<engine::Component>(components, true);
        for (engine::Component* c : components) {
            if (auto* start = dynamic_cast<IBattleStartInit*>(c)) startInitArr.push_back(start);
            if (auto* phase = dynamic_cast<IPhaseChange*>(c)) phaseChangeArr.push_back(phase);
        }
    } else {
        // The battle still runs on a plain field.
        engine::Log::Error("BattleBgManager: no background " + path);
    }
    isLoaded = true;
}

void BattleBgManager::OnBattleStart() {
    if (!background) return;
    for (IBattleStartInit* c : startInitArr) c->OnBattleStart();
}

void BattleBgManager::ChangePhase(int32_t phase) {
    if (!background) return;
    for (IPhaseChange* c : phaseChangeArr) c->ChangePhase(phase);
}

}  // namespace game
