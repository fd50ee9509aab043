/*
 * Builds one child effect per block of a tile and passes display and press calls on to them. After
 * Init, blockEffects, pressRecord and the tile's blocks share one index, with 0 for the main hold.
 * The press flags then steer the rest: OnForceUp reaches only flagged blocks, while
 * OpenStartEffect and GetErrorObject look for unflagged ones.
 */
#include "battle_view/BattleAccompanyEffect.h"

#include <algorithm>

#include "battle_view/BattleLongEffect.h"
#include "battle_view/BattleSingleEffect.h"

namespace game {
namespace {

// The copy keeps the phase and index of the whole tile but holds its single block at position 0,
// so a tap or hold effect can treat it as an ordinary tile.
VexaPlayNodeData OneBlock(const VexaPlayNodeData& data, size_t block, PlayNodeType type) {
    VexaPlayNodeData copy;
    copy.phaseData = data.phaseData;
    copy.indexInPhase = data.indexInPhase;
    copy.type = type;
    copy.blocks.push_back(data.blocks[block]);
    return copy;
}

}  // namespace

void BattleAccompanyEffect::Init() {
    blockEffects.clear();
    additionalTracks.clear();
    // This pointer refers to an element of blockEffects, so it must not survive the clear above.
    openStartNode = nullptr;
    engine::GameObject* root = GoRoot();
    if (NodeData.blocks.empty()) return;
    engine::GameObject* main = root ? root->Find("Main") : nullptr;
    SetBlockPosY(main, 0.0f);
    blockEffects.push_back(std::make_unique<BattleLongEffect>(0, OneBlock(NodeData, 0, PlayNodeType::Long), main, context));
    const float nodeStart = NodeData.Start();
    for (size_t i = 1; i < NodeData.blocks.size(); ++i) {
        const VexaBlockData& block = NodeData.blocks[i];
        engine::GameObject* child = root ? root->Find("Add" + std::to_string(i)) : nullptr;
        // The height is the block's distance from the tile's start as a share of the display
        // length: with length 16, a tile at 8 and a block at 12 give 4 / 16 = 0.25. A zero length
        // would divide by zero, so it gives 0.
        SetBlockPosY(child, context.displayLength == 0.0f ? 0.0f : (block.start - nodeStart) / context.displayLength);
        const int32_t id = static_cast<int32_t>(i);
        // Exactly 1.0 is still a tap. BattleAccompanyNode splits taps from holds at the same
        // limit, so the two must change together or a block would look unlike how it is judged.
        if (block.length > 1.0f) {
            blockEffects.push_back(std::make_unique<BattleLongEffect>(id, OneBlock(NodeData, i, PlayNodeType::Long), child, context));
        } else {
            blockEffects.push_back(std::make_unique<BattleSingleEffect>(id, OneBlock(NodeData, i, PlayNodeType::Single), child, context));
        }
        if (std::find(additionalTracks.begin(), additionalTracks.end(), block.trackId) == additionalTracks.end())
            additionalTracks.push_back(block.trackId);
    }
    for (auto& e : blockEffects) e->Init();
    pressRecord.assign(blockEffects.size(), false);
}

void BattleAccompanyEffect::OnDisplay() {
    for (auto& e : blockEffects) e->OnDisplay();
}

void BattleAccompanyEffect::OnDisppear() {
    for (auto& e : blockEffects) e->OnDisppear();
}

void BattleAccompanyEffect::SetPressDownEffect(const BattleEffectInputData& data) {
    if (!Valid(data.hitBlockIndex)) return;
    blockEffects[static_cast<size_t>(data.hitBlockIndex)]->SetPressDownEffect(data);
    pressRecord[static_cast<size_t>(data.hitBlockIndex)] = true;
}

void BattleAccompanyEffect::SetPressEffect(const BattleEffectInputData& data) {
    if (Valid(data.hitBlockIndex)) blockEffects[static_cast<size_t>(data.hitBlockIndex)]->SetPressEffect(data);
}

void BattleAccompanyEffect::SetPressUpEffect(const BattleEffectInputData& data) {
    if (Valid(data.hitBlockIndex)) blockEffects[static_cast<size_t>(data.hitBlockIndex)]->SetPressUpEffect(data);
}

void BattleAccompanyEffect::OnForceUp() {
    for (size_t i = 0; i < blockEffects.size(); ++i)
        if (pressRecord[i]) blockEffects[i]->OnForceUp();
}

// Opens the first block not yet pressed and remembers it for CloseStartEffect. When all are
// pressed, nothing is opened.
void BattleAccompanyEffect::OpenStartEffect() {
    for (size_t i = 0; i < blockEffects.size(); ++i) {
        if (!pressRecord[i]) {
            blockEffects[i]->OpenStartEffect();
            openStartNode = blockEffects[i].get();
            return;
        }
    }
}

void BattleAccompanyEffect::CloseStartEffect() {
    if (openStartNode) openStartNode->CloseStartEffect();
    openStartNode = nullptr;
}

std::vector<engine::GameObject*> BattleAccompanyEffect::GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) {
    std::vector<engine::GameObject*> out;
    for (int32_t index : blockIndexs) {
        if (!Valid(index)) continue;
        out.push_back(blockEffects[static_cast<size_t>(index)]->GoRoot());
        // With fix set, a missed block counts as pressed from here on, so OpenStartEffect moves
        // past it to the next one.
        if (fix) pressRecord[static_cast<size_t>(index)] = true;
    }
    return out;
}

engine::GameObject* BattleAccompanyEffect::GetErrorObject(int32_t touchTrack, float touchBeatDiv) {
    const bool mainPressed = !pressRecord.empty() && pressRecord[0];
    const bool additionalLane =
        std::find(additionalTracks.begin(), additionalTracks.end(), touchTrack) != additionalTracks.end();
    // Once the main hold is pressed, or the touch is in a further block's lane, the error belongs
    // to the unpressed further block whose span holds the touch, both ends included: a block at 4
    // with length 2 takes 4 to 6. Otherwise the whole tile's root is returned.
    if (mainPressed || additionalLane) {
        for (size_t i = 1; i < blockEffects.size(); ++i) {
            if (pressRecord[i]) continue;
            const VexaBlockData& block = NodeData.blocks[i];
            if (block.start <= touchBeatDiv && touchBeatDiv <= block.start + block.length) return blockEffects[i]->GoRoot();
        }
    }
    return GoRoot();
}

void BattleAccompanyEffect::Reset() {
    pressRecord.assign(blockEffects.size(), false);
    openStartNode = nullptr;
    for (auto& e : blockEffects) e->Reset();
}

}  // namespace game
