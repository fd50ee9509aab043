/*
 * Judges a composite tile by handing touches to one inner tile per block and noting which blocks
 * were hit. A press in block 0's lane goes to the main hold alone; a press elsewhere is offered to
 * the further blocks near it in time. Holding and releasing ask the main hold first, then the
 * others in order, and the first answer wins. mainPress and additionalPress record the hits for
 * GetShowStart and for deciding when a wrong lane is an error, while misses and completion come
 * from the inner tiles themselves.
 */
#include "battle_view/BattleAccompanyNode.h"

namespace game {
namespace {

// Each copy is allocated on its own, so the pointer given to an inner tile stays good while
// blockCopies grows.
std::unique_ptr<VexaPlayNodeData> OneBlockCopy(const VexaPlayNodeData& data, size_t block, PlayNodeType type) {
    auto copy = std::make_unique<VexaPlayNodeData>();
    copy->phaseData = data.phaseData;
    copy->indexInPhase = data.indexInPhase;
    copy->type = type;
    copy->blocks.push_back(data.blocks[block]);
    return copy;
}

}  // namespace

BattleAccompanyNode::BattleAccompanyNode(int32_t id, const VexaPlayNodeData* data, IBattleNodeHost& nodeHost)
    : BattleNodeBase(id, data, nodeHost) {
    // The tile needs at least one block, since block 0 is read here without a check.
    blockCopies.push_back(OneBlockCopy(*data, 0, PlayNodeType::Long));
    mainBlock = std::make_unique<BattleLongNode>(0, blockCopies.back().get(), host);
    for (size_t i = 1; i < data->blocks.size(); ++i) {
        const bool hold = data->blocks[i].length > 1.0f;
        blockCopies.push_back(OneBlockCopy(*data, i, hold ? PlayNodeType::Long : PlayNodeType::Single));
        const VexaPlayNodeData* copy = blockCopies.back().get();
        const int32_t blockId = static_cast<int32_t>(i);
        if (hold) {
            additionalBlocks.push_back(std::make_unique<BattleLongNode>(blockId, copy, host));
        } else {
            additionalBlocks.push_back(std::make_unique<BattleSingleNode>(blockId, copy, host));
        }
    }
    additionalPress.assign(additionalBlocks.size(), false);
}

bool BattleAccompanyNode::AdditionalPress(int32_t blockIndex) const {
    // Block 0 gives k = -1 and so answers false even when the main hold is down; MainPress tells
    // that.
    const int32_t k = blockIndex - 1;
    return k >= 0 && k < static_cast<int32_t>(additionalPress.size()) && additionalPress[static_cast<size_t>(k)];
}

std::optional<BattleTouchResult> BattleAccompanyNode::OnPressDown(const BattleTouchData& data) {
    // This lane belongs to the main hold: further blocks are not asked about a press here, even
    // when the hold gives no answer.
    if (GetTrackId(data.normalize_x) == NodeData->blocks[0].trackId) {
        std::optional<BattleTouchResult> result = mainBlock->OnPressDown(data);
        if (result && result->isRight) mainPress = true;
        return result;
    }
    // Not clamped here, unlike the hold tile's own allowance.
    const float late = host.SecondToBeatDiv(0.125f);
    const float b = data.beatDiv;
    const size_t count = additionalBlocks.size();
    bool wrongLane = false;
    for (size_t k = 0; k < count; ++k) {
        BattleNodeBase& block = *additionalBlocks[k];
        const float s = block.Start;
        const float e = block.End;
        bool asked = false;
        bool counts = false;  // whether a wrong-lane answer makes the touch an error
        // A block from 4 to 5 is asked about touches at 4 to 5, early ones from 3.5 up to but not
        // including 4, and late ones after 5 but before 5 + late.
        if (s <= b && b <= e) {
            asked = true;
            counts = true;
        } else if (s - 0.5f <= b && b < s) {
            asked = true;
            // An early touch in a wrong lane is an error only while the previous further block is
            // unpressed. The first one has no predecessor, so it never raises an early error.
            counts = k > 0 && !additionalPress[k - 1];
        } else if (e < b && b < e + late) {
            asked = true;
            // The late side mirrors this with the next further block, so the last one never raises
            // a late error.
            counts = k + 1 < count && !additionalPress[k + 1];
        }
        if (!asked) continue;
        std::optional<BattleTouchResult> result = block.OnPressDown(data);
        if (!result) continue;
        if (result->isRight) {
            // The inner tile knows only its one-block copy, so the index is replaced by the
            // block's number in the whole tile.
            result->hitBlockIndex = block.Id;
            additionalPress[k] = true;
            return result;
        }
        // The error is only noted, because a later block with an overlapping window may still
        // accept the same touch.
        if (counts) wrongLane = true;
    }
    if (wrongLane) return BattleTouchResult{};
    return std::nullopt;
}

std::optional<BattleTouchResult> BattleAccompanyNode::OnPress(const BattleTouchData& data) {
    if (std::optional<BattleTouchResult> result = mainBlock->OnPress(data)) return result;
    for (auto& block : additionalBlocks) {
        if (std::optional<BattleTouchResult> result = block->OnPress(data)) {
            result->hitBlockIndex = block->Id;
            return result;
        }
    }
    return std::nullopt;
}

std::optional<BattleTouchResult> BattleAccompanyNode::OnPressUp(const BattleTouchData& data) {
    if (std::optional<BattleTouchResult> result = mainBlock->OnPressUp(data)) return result;
    for (auto& block : additionalBlocks) {
        if (std::optional<BattleTouchResult> result = block->OnPressUp(data)) {
            result->hitBlockIndex = block->Id;
            return result;
        }
    }
    return std::nullopt;
}

void BattleAccompanyNode::ForcePressUp(int32_t touchId) {
    mainBlock->ForcePressUp(touchId);
    for (auto& block : additionalBlocks) block->ForcePressUp(touchId);
}

// Until the main hold is pressed this is the tile's own start; after that it is the start of the
// first unpressed further block, and the tile's start again once all are pressed.
float BattleAccompanyNode::GetShowStart() const {
    if (!mainPress) return Start;
    for (size_t k = 0; k < additionalBlocks.size(); ++k)
        if (!additionalPress[k]) return additionalBlocks[k]->Start;
    return Start;
}

// Names at most one block per call, the main hold before the others, even when several are missed.
BattleMissResult BattleAccompanyNode::CheckMiss(float judgeLineBeatDiv) const {
    if (mainBlock->CheckMiss(judgeLineBeatDiv).isMiss) return {true, {0}};
    for (const auto& block : additionalBlocks)
        if (block->CheckMiss(judgeLineBeatDiv).isMiss) return {true, {block->Id}};
    return {};
}

void BattleAccompanyNode::FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) {
    for (int32_t index : fixBlockIndexList) {
        if (index == 0) {
            mainBlock->FixMissToComplete({0});
            mainPress = true;
        } else if (index >= 1 && index <= static_cast<int32_t>(additionalBlocks.size())) {
            // Inside its own copy each block sits at position 0, whatever its number in the tile.
            additionalBlocks[static_cast<size_t>(index - 1)]->FixMissToComplete({0});
            additionalPress[static_cast<size_t>(index - 1)] = true;
        }
    }
}

bool BattleAccompanyNode::CheckComplete() const {
    for (const auto& block : additionalBlocks)
        if (!block->CheckComplete()) return false;
    return mainBlock->CheckComplete();
}

float BattleAccompanyNode::GetDegreeOfComplete() const {
    // A tile without additional blocks has nothing to average: its main hold alone says how far it got.
    if (additionalBlocks.empty()) return mainBlock->GetDegreeOfComplete();
    float sum = 0.0f;
    for (const auto& block : additionalBlocks) sum += block->GetDegreeOfComplete();
    const float average = sum / static_cast<float>(additionalBlocks.size());
    // The main hold weighs as much as all further blocks together: with those at 1.0 and 0.5 and
    // the hold at 0.5, the result is (0.75 + 0.5) × 0.5 = 0.625.
    return (average + mainBlock->GetDegreeOfComplete()) * 0.5f;
}

void BattleAccompanyNode::AutoTouch(float beatDiv) {
    mainBlock->AutoTouch(beatDiv);
    for (auto& block : additionalBlocks) block->AutoTouch(beatDiv);
}

}  // namespace game
