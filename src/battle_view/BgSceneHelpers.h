#pragma once
// Small components that background templates carry: stars that breathe in and out one at a time, and a
// shader clock for animated materials.
//
//   BGBreathingStarCtrl: {"blingObjects": ["Stars/A", "Stars/B"], "fadeInDuration": 0.3,
//                         "stayDuration": 0.5, "fadeOutDuration": 0.6}   (objects with an alpha tween)
//   ModTimeDriver: no settings; it drives its own renderer's material.
#include <vector>

#include "battle_view/BgPhaseInterfaces.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class TweenBase;

class BGBreathingStarCtrl : public engine::Component, public IBeatEffect {
public:
    std::vector<engine::Ref<TweenBase>> blingObjects;
    float fadeInDuration = 0.3f;
    float stayDuration = 0.5f;
    float fadeOutDuration = 0.6f;

    void MoveNext(int32_t level) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    // Sets the alpha range of an alpha tween over an image or a sprite; false for other tweens.
    static bool SetAlphaRange(TweenBase* tween, float from, float to);

protected:
    void Awake() override;

private:
    bool compacted = false;
};

class ModTimeDriver : public engine::Component {
public:
    static constexpr double TWO_PI = 6.2831854820251465;
    // The value set this frame: the remainder of twice the game time by 2π.
    static float ModTime(float seconds);

protected:
    void Update() override;
};

}  // namespace game
