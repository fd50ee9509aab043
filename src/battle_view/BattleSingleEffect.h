#pragma once
// The visual of a tap tile: a pooled skin under the tile's "Block" child and a pooled flash that says
// how good the tap was ("Perfect" or "Normal"). The start tile adds its "Start" caption.
#include <string>

#include "battle_view/BattleEffectBase.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

namespace game {

class ScriptAnimBase;

class BattleSingleEffect : public BattleEffectBase {
public:
    using BattleEffectBase::BattleEffectBase;

    void Init() override;
    void OnDisplay() override;
    void OnDisppear() override;
    void SetPressDownEffect(const BattleEffectInputData& data) override;
    std::vector<engine::GameObject*> GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) override;

    std::string bgName = "SingleBG";
    std::string effectName = "SingleEffect";

    // Read by tests and the start tile.
    engine::GameObject* Block() const { return block.get(); }
    engine::GameObject* Background() const { return bg.get(); }
    engine::GameObject* EffectRoot() const { return effectRoot.get(); }
    engine::GameObject* PressPerfect() const { return pressPerfect.get(); }
    engine::GameObject* PressNormal() const { return pressNormal.get(); }
    ScriptAnimBase* SpriteAnim() const { return spriteAnim.get(); }

protected:
    void ReturnDecorations();

    engine::Ref<engine::GameObject> block;
    engine::Ref<engine::GameObject> bg;
    engine::Ref<ScriptAnimBase> spriteAnim;
    engine::Ref<engine::GameObject> effectRoot;
    engine::Ref<engine::GameObject> pressPerfect;
    engine::Ref<engine::GameObject> pressNormal;
};

class BattleStartEffect : public BattleSingleEffect {
public:
    using BattleSingleEffect::BattleSingleEffect;

    void OnDisplay() override;
    void SetPressDownEffect(const BattleEffectInputData& data) override;

    engine::Text* StartTxt() const { return startTxt.get(); }

private:
    engine::Ref<engine::Text> startTxt;
};

}  // namespace game
