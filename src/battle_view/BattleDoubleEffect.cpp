/*
 * Shows a tile of several blocks by giving each block a tap visual of its own and passing calls on
 * to them. Init builds the visuals and sizes the press flags to match; before it runs both lists
 * are empty and calls do nothing. A press, or a miss asked for with fix set, raises a block's
 * flag, which keeps its start effect closed until Reset.
 */
#include "battle_view/BattleDoubleEffect.h"

namespace game {

void BattleDoubleEffect::Init() {
    blockEffects.clear();
    engine::GameObject* root = GoRoot();
    for (size_t k = 0; k < NodeData.blocks.size(); ++k) {
        engine::GameObject* child = root ? root->Find("Block" + std::to_string(k)) : nullptr;
        // A missing root or child arrives here as null and is ignored. The tap visual is still
        // built, so block k keeps index k in both lists.
        SetBlockPosY(child, 0.0f);
        // Each block is shown as a tap tile of its own, over a one-block copy of the tile.
        VexaPlayNodeData one;
        one.phaseData = NodeData.phaseData;
        one.indexInPhase = NodeData.indexInPhase;
        one.type = PlayNodeType::Single;
        one.blocks.push_back(NodeData.blocks[k]);
        // The id given here is the block's index, not the tile's id in the effect manager.
        auto effect = std::make_unique<BattleSingleEffect>(static_cast<int32_t>(k), std::move(one), child, context);
        // A skin of its own, so a look can tell a double tile from two tap tiles.
        effect->bgName = "DoubleBG";
        effect->Init();
        blockEffects.push_back(std::move(effect));
    }
    pressRecord.assign(blockEffects.size(), false);
}

bool BattleDoubleEffect::Pressed(int32_t block) const { return ValidBlock(block) && pressRecord[static_cast<size_t>(block)]; }

void BattleDoubleEffect::OnDisplay() {
    for (auto& e : blockEffects) e->OnDisplay();
}

void BattleDoubleEffect::OnDisppear() {
    for (auto& e : blockEffects) e->OnDisppear();
}

void BattleDoubleEffect::OpenStartEffect() {
    for (size_t k = 0; k < blockEffects.size(); ++k)
        if (!pressRecord[k]) blockEffects[k]->OpenStartEffect();
}

void BattleDoubleEffect::CloseStartEffect() {
    for (auto& e : blockEffects) e->CloseStartEffect();
}

void BattleDoubleEffect::SetPressDownEffect(const BattleEffectInputData& data) {
    if (!ValidBlock(data.hitBlockIndex)) return;
    blockEffects[static_cast<size_t>(data.hitBlockIndex)]->SetPressDownEffect(data);
    pressRecord[static_cast<size_t>(data.hitBlockIndex)] = true;
}

// Indices out of range are skipped, so the result can be shorter than the request. The effect
// manager passes fix as false, which leaves the press flags alone.
std::vector<engine::GameObject*> BattleDoubleEffect::GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) {
    std::vector<engine::GameObject*> out;
    for (int32_t index : blockIndexs) {
        if (!ValidBlock(index)) continue;
        out.push_back(blockEffects[static_cast<size_t>(index)]->GoRoot());
        if (fix) pressRecord[static_cast<size_t>(index)] = true;
    }
    return out;
}

void BattleDoubleEffect::Reset() {
    pressRecord.assign(blockEffects.size(), false);
    for (auto& e : blockEffects) e->Reset();
}

}  // namespace game
