/*
 * Creates the background object by name and tells its components when the battle starts or the
 * phase changes. The constructor collects the listeners once, by interface, and keeps each beside
 * its component so that a destroyed one can be noticed and skipped.
 */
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
            // A component that implements both interfaces goes into both lists.
            if (auto* start = dynamic_cast<IBattleStartInit*>(c)) startInitArr.push_back({c, start});
            if (auto* phase = dynamic_cast<IPhaseChange*>(c)) phaseChangeArr.push_back({c, phase});
        }
    } else {
        // The battle still runs on a plain field.
        engine::Log::Error("BattleBgManager: no background " + path);
    }
    // Set even when no background could be made, so it means the attempt is over, not that an
    // object exists.
    isLoaded = true;
}

// Erases dead listeners from the stored list itself, then returns plain pointers to the rest.
// Those hold only until a component is destroyed, so they should not be kept.
template <class I>
std::vector<I*> BattleBgManager::Live(std::vector<Listener<I>>& list) {
    std::erase_if(list, [](const Listener<I>& l) { return !l.component; });
    std::vector<I*> live;
    live.reserve(list.size());
    for (const Listener<I>& l : list) live.push_back(l.target);
    return live;
}

std::vector<IBattleStartInit*> BattleBgManager::StartInits() { return Live(startInitArr); }
std::vector<IPhaseChange*> BattleBgManager::PhaseChanges() { return Live(phaseChangeArr); }

void BattleBgManager::OnBattleStart() {
    if (!background) return;
    // A listener may destroy another one at once; each is checked just before it is called.
    for (size_t i = 0; i < startInitArr.size(); ++i)
        if (startInitArr[i].component) startInitArr[i].target->OnBattleStart();
    // Dead entries are dropped after the loop, since erasing during it would shift the list under
    // the index and skip a listener.
    Live(startInitArr);
}

void BattleBgManager::ChangePhase(int32_t phase) {
    if (!background) return;
    for (size_t i = 0; i < phaseChangeArr.size(); ++i)
        if (phaseChangeArr[i].component) phaseChangeArr[i].target->ChangePhase(phase);
    Live(phaseChangeArr);
}

}  // namespace game
