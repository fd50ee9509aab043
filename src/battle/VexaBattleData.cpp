/*
 * Names the tile types, derives a tile's beginning and end from its blocks, and keeps each tile's
 * back-reference and index in step with its place in the phase.
 */
#include "battle/VexaBattleData.h"

#include <algorithm>
#include <stdexcept>

namespace game {

const char* PlayNodeTypeName(PlayNodeType type) {
    switch (type) {
        case PlayNodeType::UnDefine: return "UnDefine";
        case PlayNodeType::Start: return "Start";
        case PlayNodeType::Single: return "Single";
        case PlayNodeType::Double: return "Double";
        case PlayNodeType::Long: return "Long";
        case PlayNodeType::Crazy: return "Crazy";
        case PlayNodeType::Slope: return "Slope";
        case PlayNodeType::Accompany: return "Accompany";
    }
    return "UnDefine";
}

float VexaPlayNodeData::Start() const {
    if (blocks.empty()) throw std::runtime_error("块数组为空");
    // This is the first block stored, not the smallest start, so the blocks have to be kept in
    // order of start.
    return blocks.front().start;
}

float VexaPlayNodeData::End() const {
    if (blocks.empty()) throw std::runtime_error("块数组为空");
    float end = -9999.0f;
    // The block that ends last need not be the last one: blocks at 0 with length 8 and at 4 with
    // length 1 end at 8, not 5.
    for (const auto& block : blocks) end = std::max(end, block.start + block.length);
    return end;
}

VexaPlayNodeData& VexaScorePhaseData::AddNode(std::unique_ptr<VexaPlayNodeData> node) {
    node->phaseData = this;
    node->indexInPhase = static_cast<int32_t>(nodes.size());
    nodes.push_back(std::move(node));
    return *nodes.back();
}

void VexaScorePhaseData::RenumberNodes() {
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->phaseData = this;
        nodes[i]->indexInPhase = static_cast<int32_t>(i);
    }
}

}  // namespace game
