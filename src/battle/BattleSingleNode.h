#pragma once
// A single tap tile (also the start tile that opens a run): one block, clicked once.
#include "battle/BattleNodeBase.h"

namespace game {

class BattleSingleNode : public BattleNodeBase {
public:
    using BattleNodeBase::BattleNodeBase;

    std::optional<BattleTouchResult> OnPressDown(const BattleTouchData& data) override;
    BattleMissResult CheckMiss(float judgeLineBeatDiv) const override;
    void FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) override { alreadyClick = true; }
    bool CheckComplete() const override { return alreadyClick; }
    float GetDegreeOfComplete() const override { return 1.0f; }
    void AutoTouch(float beatDiv) override;

    bool AlreadyClick() const { return alreadyClick; }

private:
    bool alreadyClick = false;
};

}  // namespace game
