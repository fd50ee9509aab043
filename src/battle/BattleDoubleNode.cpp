/*
 * Tracks the clicks of a tile with several blocks, using one flag per block at the same index as
 * in NodeData->blocks. A press sets the flag of the block on its lane, and the miss and completion
 * checks only read the flags. Fixing a miss sets flags directly, while automatic play posts
 * presses through the host and leaves the flags alone.
 */
#include "battle/BattleDoubleNode.h"

namespace game {

BattleDoubleNode::BattleDoubleNode(int32_t id, const VexaPlayNodeData* data, IBattleNodeHost& nodeHost)
    : BattleNodeBase(id, data, nodeHost), alreadyClick(data->blocks.size(), false) {}

std::optional<BattleTouchResult> BattleDoubleNode::OnPressDown(const BattleTouchData& data) {
    const int32_t lane = GetTrackId(data.normalize_x);
    const auto& blocks = NodeData->blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].trackId != lane) continue;
        // A lane already clicked yields no result, whereas a lane without a block yields a wrong
        // one with index -1.
        if (alreadyClick[i]) return std::nullopt;
        if (!data.onlyCheck) alreadyClick[i] = true;
        BattleTouchResult result;
        result.isRight = true;
        result.hitBlockIndex = static_cast<int32_t>(i);
        return result;
    }
    BattleTouchResult wrong;
    wrong.isRight = false;
    wrong.hitBlockIndex = -1;
    return wrong;
}

BattleMissResult BattleDoubleNode::CheckMiss(float judgeLineBeatDiv) const {
    // Until the judge line reaches End, an unclicked block is not yet a miss.
    if (judgeLineBeatDiv < End) return {};
    BattleMissResult result;
    for (size_t i = 0; i < alreadyClick.size(); ++i) {
        if (!alreadyClick[i]) result.missBlockIndexList.push_back(static_cast<int32_t>(i));
    }
    result.isMiss = !result.missBlockIndexList.empty();
    return result;
}

void BattleDoubleNode::FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) {
    for (int32_t index : fixBlockIndexList) {
        if (index >= 0 && static_cast<size_t>(index) < alreadyClick.size()) alreadyClick[static_cast<size_t>(index)] = true;
    }
}

bool BattleDoubleNode::CheckComplete() const {
    for (bool clicked : alreadyClick) {
        if (!clicked) return false;
    }
    return true;
}

void BattleDoubleNode::AutoTouch(float beatDiv) {
    if (beatDiv < Start) return;
    // With the head line at 2 and a display length of 8, beatDiv 6 gives y = 0.5.
    const float y = (beatDiv - host.HeadLineBeatDiv()) / host.DisplayLength();
    const auto& blocks = NodeData->blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (alreadyClick[i]) continue;
        host.PostAutoTouch(TouchType::Down, {LaneCentre(blocks[i].trackId), y}, static_cast<int32_t>(i) + AUTO_TOUCH_ID);
    }
}

}  // namespace game
