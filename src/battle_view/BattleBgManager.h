#pragma once
// The battle's animated background: a template loaded from "Battle/Background/<skin>/BG_<skin>" whose
// components decide what each phase looks like. The manager only forwards the start of the battle and
// each phase change to them; it keeps no phase of its own.
#include <string>
#include <vector>

#include "battle/IBattleCollaborators.h"
#include "battle_view/BgPhaseInterfaces.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class BattleBgManager : public IBattleBgManager {
public:
    explicit BattleBgManager(const std::string& bgName);

    bool IsLoaded() const override { return isLoaded; }
    void Init(const VexaBattleData& data) override { battleData = &data; }
    void OnBattleStart() override;
    void ChangePhase(int32_t phase) override;
    // Beats are not shown by any background: nothing is forwarded.
    void SetBeatEffect(int32_t nodeId, float judgeLength, int32_t combo) override {}

    engine::GameObject* Background() const { return background.get(); }
    const VexaBattleData* BattleData() const { return battleData; }
    // The listeners still alive (the ones whose objects were destroyed are dropped first).
    std::vector<IBattleStartInit*> StartInits();
    std::vector<IPhaseChange*> PhaseChanges();

private:
    // A listener held with a handle to its component: the background's own quality setter may
    // destroy an object that carries one, and the interface pointer must not outlive it.
    template <class I>
    struct Listener {
        engine::Ref<engine::Component> component;
        I* target = nullptr;
    };
    template <class I>
    static std::vector<I*> Live(std::vector<Listener<I>>& list);

    const VexaBattleData* battleData = nullptr;
    engine::Ref<engine::GameObject> background;
    std::vector<Listener<IBattleStartInit>> startInitArr;
    std::vector<Listener<IPhaseChange>> phaseChangeArr;
    bool isLoaded = false;
};

}  // namespace game
