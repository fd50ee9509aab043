#pragma once
// The visual of a double tile: one tap visual per block, each over its own child "Block<k>".
#include <memory>

#include "battle_view/BattleSingleEffect.h"

namespace game {

class BattleDoubleEffect : public BattleEffectBase {
public:
    using BattleEffectBase::BattleEffectBase;

    void Init() override;
    void OnDisplay() override;
    void OnDisppear() override;
    void OpenStartEffect() override;
    void CloseStartEffect() override;
    void SetPressDownEffect(const BattleEffectInputData& data) override;
    std::vector<engine::GameObject*> GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) override;
    void Reset() override;

    const std::vector<std::unique_ptr<BattleSingleEffect>>& BlockEffects() const { return blockEffects; }
    bool Pressed(int32_t block) const;

private:
    bool ValidBlock(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(blockEffects.size()); }

    std::vector<std::unique_ptr<BattleSingleEffect>> blockEffects;
    std::vector<bool> pressRecord;
};

}  // namespace game
