#pragma once
// The battle's animated background: a template loaded from "Battle/Background/<skin>/BG_<skin>" whose
// components decide what each phase looks like. The manager only forwards the start of the battle and
// each phase change to them; it keeps no phase of its own.
#include <string>
#include <vector>

#include "battle/IBattleCollaborators.h"
#include "battle_view/BgPhaseInterfaces.h"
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
    const std::vector<IBattleStartInit*>& StartInits() const { return startInitArr; }
    const std::vector<IPhaseChange*>& PhaseChanges() const { return phaseChangeArr; }

private:
    const VexaBattleData* battleData = nullptr;
    engine::Ref<engine::GameObject> background;
    std::vector<IBattleStartInit*> startInitArr;
    std::vector<IPhaseChange*> phaseChangeArr;
    bool isLoaded = false;
};

}  // namespace game
