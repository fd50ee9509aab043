/*
 * Declares a composite effect that owns one child effect per block and is driven through the same
 * interface as its children. Init creates them, and later calls choose one by hitBlockIndex or
 * loop over them.
 */
#pragma once
// The visual of an accompaniment tile: a hold visual over its child "Main" for block 0, and a tap or
// hold visual over "Add<i>" for each further block.
#include <memory>
#include <vector>

#include "battle_view/BattleEffectBase.h"

namespace game {

class BattleAccompanyEffect : public BattleEffectBase {
public:
    using BattleEffectBase::BattleEffectBase;

    void Init() override;
    void OnDisplay() override;
    void OnDisppear() override;
    void SetPressDownEffect(const BattleEffectInputData& data) override;
    void SetPressEffect(const BattleEffectInputData& data) override;
    void SetPressUpEffect(const BattleEffectInputData& data) override;
    void OnForceUp() override;
    void OpenStartEffect() override;
    void CloseStartEffect() override;
    std::vector<engine::GameObject*> GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) override;
    engine::GameObject* GetErrorObject(int32_t touchTrack, float touchBeatDiv) override;
    void Reset() override;

    const std::vector<std::unique_ptr<BattleEffectBase>>& BlockEffects() const { return blockEffects; }
    const std::vector<int32_t>& AdditionalTracks() const { return additionalTracks; }
    // An index outside the tile answers false rather than failing.
    bool Pressed(int32_t block) const { return Valid(block) && pressRecord[static_cast<size_t>(block)]; }
    BattleEffectBase* OpenStartNode() const { return openStartNode; }

private:
    // Only blockEffects is measured, so pressRecord must keep the same size; Init and Reset assign
    // it from there.
    bool Valid(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(blockEffects.size()); }

    std::vector<std::unique_ptr<BattleEffectBase>> blockEffects;
    std::vector<bool> pressRecord;
    // Borrowed from blockEffects, not owned; null while no start effect is open.
    BattleEffectBase* openStartNode = nullptr;
    // Lanes of blocks 1 and up, each listed once in order of first appearance.
    std::vector<int32_t> additionalTracks;
};

}  // namespace game
