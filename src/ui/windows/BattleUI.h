#pragma once
// The medal progress bar over the battle field: the bar grows with the song's progress, each medal
// icon lights up when its medal is earned, and the icons show when a revive is on offer.
#include <vector>

#include "app/DataMonitorCenter.h"
#include "battle/IBattleCmdContext.h"
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Animator;
class RectTransform;
}  // namespace engine

namespace game {

class ScriptAnimBase;

class BattleUI : public UIObject, public IBattleUIWindow {
public:
    engine::Ref<engine::RectTransform> processRect;
    float processRectMin = 0;
    float processBarLength = 0;
    engine::Ref<ScriptAnimBase> reliveTween;
    std::vector<engine::Ref<engine::Animator>> medalAnims;
    engine::Ref<ScriptAnimBase> endlessTip;
    bool endlessTipIsShow = false;
    engine::Ref<engine::Animator> medalWarning;

    void OnOpen(const UIParam& parameter) override;
    void OnClose() override;

    void OnMedalChange(const DataValue& value);
    void OnMedalPercentChange(const DataValue& value);

    void ShowEndlessTip() override;
    void OnRelive() override;
    void OnRestart() override;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    DataChangeHandler medalHandler_, percentHandler_;
};

}  // namespace game
