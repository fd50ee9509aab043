#pragma once
// An accompaniment tile: one main hold in its own lane (block 0) and a run of further blocks in other
// lanes (blocks 1 and up), tapped or held one after another beside it. It is played through ordinary
// tap and hold tiles, one per block, each over a one-block copy of the tile.
#include <memory>
#include <vector>

#include "battle/BattleLongNode.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleSingleNode.h"

namespace game {

class BattleAccompanyNode : public BattleNodeBase {
public:
    BattleAccompanyNode(int32_t id, const VexaPlayNodeData* data, IBattleNodeHost& host);

    std::optional<BattleTouchResult> OnPressDown(const BattleTouchData& data) override;
    std::optional<BattleTouchResult> OnPress(const BattleTouchData& data) override;
    std::optional<BattleTouchResult> OnPressUp(const BattleTouchData& data) override;
    void ForcePressUp(int32_t touchId) override;
    float GetShowStart() const override;
    int32_t GetAllowSameTouchCount() const override { return 0; }
    BattleMissResult CheckMiss(float judgeLineBeatDiv) const override;
    void FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) override;
    bool CheckComplete() const override;
    float GetDegreeOfComplete() const override;
    void AutoTouch(float beatDiv) override;

    BattleLongNode& MainBlock() const { return *mainBlock; }
    bool MainPress() const { return mainPress; }
    // Additional block i (1 and up) lives at index i − 1.
    const std::vector<std::unique_ptr<BattleNodeBase>>& AdditionalBlocks() const { return additionalBlocks; }
    bool AdditionalPress(int32_t blockIndex) const;

private:
    // The one-block copies the block nodes read; they must outlive them (declared first).
    std::vector<std::unique_ptr<VexaPlayNodeData>> blockCopies;
    std::unique_ptr<BattleLongNode> mainBlock;
    bool mainPress = false;
    std::vector<std::unique_ptr<BattleNodeBase>> additionalBlocks;
    std::vector<bool> additionalPress;
};

}  // namespace game
