#pragma once
// A long tile: one block held from its start to its end by one finger. It can still be caught a little
// late (one beat division plus the late allowance after its start) and counts as complete when the
// finger lets go or has held to within half a division of the end.
#include "battle/BattleNodeBase.h"

namespace game {

class BattleLongNode : public BattleNodeBase {
public:
    using BattleNodeBase::BattleNodeBase;

    std::optional<BattleTouchResult> OnPressDown(const BattleTouchData& data) override;
    std::optional<BattleTouchResult> OnPress(const BattleTouchData& data) override;
    std::optional<BattleTouchResult> OnPressUp(const BattleTouchData& data) override;
    void ForcePressUp(int32_t touchId) override;
    int32_t GetAllowSameTouchCount() const override { return 1; }
    BattleMissResult CheckMiss(float judgeLineBeatDiv) const override;
    void FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) override;
    bool CheckComplete() const override;
    float GetDegreeOfComplete() const override;
    void AutoTouch(float beatDiv) override;

    bool PressDown() const { return pressDown; }
    bool PressUp() const { return pressUp; }
    float PressBeatDiv() const { return pressBeatDiv; }
    int32_t TouchId() const { return touchId; }

private:
    bool Holding(int32_t byTouchId) const { return pressDown && !pressUp && touchId == byTouchId; }

    int32_t touchId = -1;
    bool pressDown = false;
    bool pressUp = false;
    float pressBeatDiv = 0.0f;
};

}  // namespace game
