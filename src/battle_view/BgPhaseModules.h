#pragma once
// Reusable pieces of background phase work, configured inside a phase controller's template settings:
// animator cross-fades, objects shown and hidden, tweens played to show or hide, and masks lifted one by
// one. Every set refers to objects of the background template by their path in it; a null entry is an
// empty slot and is skipped.
//
//   animators: {"beforeStartAnimators": [{"animator": "Sea", "toState": "Calm", "duration": 0.5}],
//               "phaseAnimators": [[...phase 0...], [...phase 1...]], "finishAnimators": [], "endToStartAnimators": []}
//   objects / tweens: {"beforeStartObjs": ["a"], "phaseAddObjs": [["b"], ["c"]], "phaseOwnObjs": [[], ["d"]],
//                      "finishObjs": []}   (tweens name the objects whose first tween is meant)
//   masks: {"phaseMasks": ["Mask0", "Mask1", "Mask2"]}
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

namespace game {

class ScriptAnimBase;

class BgPhaseModuleBase {
public:
    virtual ~BgPhaseModuleBase() = default;
    virtual void Init() {}
    virtual void OnBattleStart() {}
    virtual void ChangePhase(int32_t phase) {}
    virtual void OnEndToStart() {}
    virtual void OnBattleFinish() {}
    virtual bool IsFinishEnd() { return true; }
    virtual void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) {}
};

struct BgPhaseCrossFadeAnimator {
    engine::Ref<engine::Animator> animator;
    std::string toState;
    float duration = 0.0f;
};
using BgPhaseCrossFadeAnimators = std::vector<BgPhaseCrossFadeAnimator>;
using BgPhaseObjects = std::vector<engine::Ref<engine::GameObject>>;
using BgPhaseTweens = std::vector<engine::Ref<ScriptAnimBase>>;

class BgPhaseAnimatorCrossFadeModule : public BgPhaseModuleBase {
public:
    BgPhaseCrossFadeAnimators beforeStartAnimators;
    std::vector<BgPhaseCrossFadeAnimators> phaseAnimators;
    BgPhaseCrossFadeAnimators finishAnimators;
    BgPhaseCrossFadeAnimators endToStartAnimators;

    void OnBattleStart() override;
    void ChangePhase(int32_t phase) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    static void CrossFade(const BgPhaseCrossFadeAnimators& set);
};

class BgPhaseObjectModule : public BgPhaseModuleBase {
public:
    BgPhaseObjects beforeStartObjs;
    std::vector<BgPhaseObjects> phaseAddObjs;
    std::vector<BgPhaseObjects> phaseOwnObjs;
    BgPhaseObjects finishObjs;

    void OnBattleStart() override;
    void ChangePhase(int32_t phase) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

class BgPhaseTweenModule : public BgPhaseModuleBase {
public:
    BgPhaseTweens beforeStartObjs;
    std::vector<BgPhaseTweens> phaseAddObjs;
    std::vector<BgPhaseTweens> phaseOwnObjs;
    BgPhaseTweens finishObjs;

    void OnBattleStart() override;
    void ChangePhase(int32_t phase) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    // The tweens of these sets are authored as hiding animations played forwards.
    static void TweenShow(ScriptAnimBase* tween);
    static void TweenHide(ScriptAnimBase* tween);
};

class BgPhaseMaskModule : public BgPhaseModuleBase {
public:
    BgPhaseTweens phaseMasks;
    std::function<void()> funcOnStartDarken = [] {};
    std::function<void()> funcOnEndToStartDarken = [] {};
    std::function<void()> funcOnFinishBrighten = [] {};

    void OnBattleStart() override;
    void ChangePhase(int32_t phase) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    // Plays the highest mask at or below `index`, then the ones below it in turn.
    void PlayMaskFrom(int32_t index);
};

// Template readers shared with the controllers.
BgPhaseObjects ReadBgObjects(const nlohmann::json& list, const engine::ObjectResolver& resolver);
BgPhaseTweens ReadBgTweens(const nlohmann::json& list, const engine::ObjectResolver& resolver);

}  // namespace game
