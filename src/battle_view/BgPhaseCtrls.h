#pragma once
// The phase controllers that background templates carry, one per background style. Each turns the
// battle start and the phase changes into work for its modules, and some fade out a start sound.
//
// Template settings: {"animators": {...}} for Sea, Lowpoly and Vexa2; {"masks": {...}, "objects": {...},
// "tweens": {...}} for Space and Forest (module forms in BgPhaseModules.h); Sea, Space and Forest also
// take "startAudio" (path of an object with an audio source) and "startAudioFadeOutDuration" (seconds).
#include <memory>
#include <vector>

#include "battle_view/BgPhaseInterfaces.h"
#include "battle_view/BgPhaseModules.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

namespace game {

class BgPhaseCtrlBase : public engine::Component, public IPhaseChange, public IBattleStartInit {
public:
    const std::vector<BgPhaseModuleBase*>& Modules() const { return modules; }
    void ChangePhase(int32_t phase) override;

    engine::Ref<engine::AudioSource> startAudio;
    float startAudioFadeOutDuration = 1.0f;

protected:
    void Start() override;
    // Lowers the start sound to silence over startAudioFadeOutDuration, then stops it.
    void FadeOutStartAudio();
    void LoadStartAudio(const nlohmann::json& settings, const engine::ObjectResolver& resolver);

    std::vector<BgPhaseModuleBase*> modules;
};

// The cross-fade styles.
class BgCrossFadePhaseCtrl : public BgPhaseCtrlBase {
public:
    BgCrossFadePhaseCtrl();
    BgPhaseAnimatorCrossFadeModule animators;
    void OnBattleStart() override { animators.OnBattleStart(); }
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

class SeaPhaseCtrl : public BgCrossFadePhaseCtrl {
public:
    void OnBattleStart() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

class LowpolyPhaseCtrl : public BgCrossFadePhaseCtrl {};
class Vexa2BgPhaseCtrl : public BgCrossFadePhaseCtrl {};

// The mask styles: the masks darken the scene at the start, then each phase lifts one.
class BgMaskPhaseCtrl : public BgPhaseCtrlBase {
public:
    BgMaskPhaseCtrl();
    BgPhaseMaskModule masks;
    BgPhaseObjectModule objects;
    BgPhaseTweenModule tweens;

    void OnBattleStart() override;
    void ChangePhase(int32_t phase) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;

private:
    void OnStartDarkened();
};

class SpacePhaseCtrl : public BgMaskPhaseCtrl {};
class ForestPhaseCtrl : public BgMaskPhaseCtrl {};

}  // namespace game
