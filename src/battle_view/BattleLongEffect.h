#pragma once
// The visual of a hold tile: a pooled skin stretched over the tile's "Block" child with a head that
// climbs the tile while it is held ("Head", with the "Body" above it) and a sideways wave, and a pooled
// touch effect at the head (a glow "Press", sparks "Eruption", and "Over" once the hold reached the end).
// Letting go early fades the tile.
#include <string>
#include <vector>

#include "battle_view/BattleEffectBase.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class AlphaTween;
class ScaleTween;
class ScriptAnimBase;

class BattleLongEffect : public BattleEffectBase {
public:
    using BattleEffectBase::BattleEffectBase;

    void Init() override;
    void OnDisplay() override;
    void OnDisppear() override;
    void SetPressDownEffect(const BattleEffectInputData& data) override;
    void SetPressEffect(const BattleEffectInputData& data) override;
    void SetPressUpEffect(const BattleEffectInputData& data) override;
    void OnForceUp() override;
    std::vector<engine::GameObject*> GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) override;
    void Reset() override;

    std::string bgName = "LongBG";
    std::string effectName = "LongEffect";

    // Read by tests.
    engine::GameObject* Block() const { return block.get(); }
    engine::GameObject* BgRoot() const { return bgRoot.get(); }
    engine::GameObject* BgHead() const { return bgHead.get(); }
    engine::GameObject* BgBody() const { return bgBody.get(); }
    engine::GameObject* EffectRoot() const { return effectRoot.get(); }
    engine::GameObject* PressEffect() const { return pressEffect.get(); }
    engine::GameObject* PressOver() const { return pressOver.get(); }
    engine::ParticleSystem* PressEruption() const { return pressEruption.get(); }
    ScriptAnimBase* PressWave() const { return pressWave.get(); }
    bool IsFinish() const { return isFinish; }
    const std::vector<engine::Ref<AlphaTween>>& BlockFadeOutAnims() const { return blockFadeOutAnims; }

private:
    void PlaceHead(float beatDiv);
    void FinishSteps();
    void FadeOut();
    void ForgetFades();
    void ReturnDecorations();

    engine::Ref<engine::GameObject> block;
    engine::Ref<engine::GameObject> bgRoot;
    engine::Ref<engine::GameObject> bgHead;
    engine::Ref<engine::GameObject> bgBody;
    engine::Ref<ScriptAnimBase> pressWave;
    engine::Ref<engine::GameObject> effectRoot;
    engine::Ref<engine::GameObject> pressEffect;
    engine::Ref<engine::ParticleSystem> pressEruption;
    engine::Ref<engine::GameObject> pressOver;
    engine::Ref<ScaleTween> pressDisappearAnim;
    std::vector<engine::Ref<AlphaTween>> blockFadeOutAnims;
    bool isFinish = false;
};

}  // namespace game
