/*
 * Holds the chart lookups tiles share: blocks by index, lanes by touch position, and the lateness
 * window in beat divisions.
 */
#include "battle/BattleNodeBase.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace game {
namespace {

const VexaPlayNodeData* RequireData(int32_t id, const VexaPlayNodeData* data) {
    if (!data) throw std::runtime_error("节点数据为空:" + std::to_string(id));
    return data;
}

}  // namespace

// Start is declared before End, so its null check runs before data->End() is read.
BattleNodeBase::BattleNodeBase(int32_t id, const VexaPlayNodeData* data, IBattleNodeHost& nodeHost)
    : Id(id), Start(RequireData(id, data)->Start()), End(data->End()), NodeData(data), host(nodeHost) {}

const VexaBlockData* BattleNodeBase::Item(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= NodeData->blocks.size()) return nullptr;
    return &NodeData->blocks[static_cast<size_t>(i)];
}

int32_t BattleNodeBase::GetTrackId(float normalize_x) {
    // Four equal lanes: 0.6 gives 2.4, so lane 2; 1.0 gives 4 and is held to lane 3.
    const float lane = std::floor(normalize_x * 4.0f);
    // NaN and far-off positions land on the edge lanes instead of overflowing the conversion.
    if (!(lane >= 0.0f)) return 0;
    if (lane >= 3.0f) return 3;
    return static_cast<int32_t>(lane);
}

bool BattleNodeBase::CheckInBlock(float normalize_x, float beatDiv) const {
    if (!NodeData) return false;
    const int32_t lane = GetTrackId(normalize_x);
    for (const VexaBlockData& block : NodeData->blocks) {
        // Both ends count: a block at 2 of length 1 takes 2 through 3.
        if (block.trackId == lane && block.start <= beatDiv && beatDiv <= block.start + block.length) return true;
    }
    return false;
}

float BattleLateAllowance(const IBattleNodeHost& host) {
    // A host answer of 0.25 is raised to 0.375; 2 is cut to 1.125.
    return std::clamp(host.SecondToBeatDiv(0.125f), 0.375f, 1.125f);
}

}  // namespace game
