#pragma once
// The judgement, score and combo display of a battle.
#include <memory>
#include <vector>

#include "app/DataMonitorCenter.h"
#include "battle/IBattleCmdContext.h"
#include "engine/assets/Asset.h"
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Image;
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

class ScriptAnimBase;

class BattleScoreUI : public UIObject, public IBattleScoreUIWindow {
public:
    engine::Ref<ScriptAnimBase> judgeAnim;
    engine::Ref<engine::Image> judgeImg;
    // The badges shown, Perfect first: the usual ones or, in the colour-blind-safe look, the safe ones
    // (chosen when the window opens).
    std::vector<std::shared_ptr<engine::Sprite>> judgeSprites;
    std::vector<std::shared_ptr<engine::Sprite>> usualJudgeSprites, safeJudgeSprites;
    std::vector<engine::Ref<engine::ParticleSystem>> judgeEffects;
    engine::Ref<ScriptAnimBase> scoreAnim;
    engine::Ref<engine::Text> scoreTxt;
    engine::Ref<ScriptAnimBase> comboAnim;
    engine::Ref<engine::Text> comboTxt;

    void OnOpen(const UIParam& parameter) override;
    void OnClose() override;

    void OnScoreChange(const DataValue& value);
    void OnComboChange(const DataValue& value);
    void SetTouchJudgeImage(int32_t qualityId) override;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    DataChangeHandler scoreHandler_, comboHandler_;
};

}  // namespace game
