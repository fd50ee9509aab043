#pragma once
// A double tile: blocks side by side on different lanes, each clicked by its own press. The tile is
// complete once every block is clicked.
#include "battle/BattleNodeBase.h"

namespace game {

class BattleDoubleNode : public BattleNodeBase {
public:
    BattleDoubleNode(int32_t id, const VexaPlayNodeData* data, IBattleNodeHost& host);

    std::optional<BattleTouchResult> OnPressDown(const BattleTouchData& data) override;
    BattleMissResult CheckMiss(float judgeLineBeatDiv) const override;
    void FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) override;
    bool CheckComplete() const override;
    float GetDegreeOfComplete() const override { return 1.0f; }
    void AutoTouch(float beatDiv) override;

    bool AlreadyClick(int32_t blockIndex) const { return alreadyClick.at(static_cast<size_t>(blockIndex)); }

private:
    std::vector<bool> alreadyClick;
};

}  // namespace game
