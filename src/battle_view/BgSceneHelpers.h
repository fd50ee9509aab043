#pragma once
// Small components that background templates carry: stars that breathe in and out one at a time, and a
// shader clock for animated materials.
//
//   BGBreathingStarCtrl: {"blingObjects": ["Stars/A", "Stars/B"], "fadeInDuration": 0.3,
//                         "stayDuration": 0.5, "fadeOutDuration": 0.6}   (objects with an alpha tween)
//   ModTimeDriver: no settings; it drives its own renderer's material.
//   SetFogHelper: {"fogMode": 2, "fogColor": [0.1, 0.1, 0.2], "fogDensity": 0.05}
//                 (1 linear, 2 exponential, 3 exponential squared; world sprites only)
//   SetSkyBoxHelper: {"skyBoxMat": {"colors": {"_BottomColor": [0, 0, 0.1], "_TopColor": [0.2, 0.3, 0.6]}}}
//                 or {"skyBoxMat": {"texture": "Battle/Art/BgSky", "colors": {"_Tint": [1, 1, 1]}}}
//   Both set the scene's look for as long as they live and put back what they found.
#include <memory>
#include <vector>

#include "battle_view/BgPhaseInterfaces.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSettings.h"

namespace engine {
class Material;
}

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

class SetFogHelper : public engine::Component {
public:
    engine::FogMode fogMode = engine::FogMode::ExponentialSquared;
    engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool applied = false;
    bool oldFog = false;
    engine::FogMode oldMode = engine::FogMode::ExponentialSquared;
    engine::Color oldColor;
    float oldDensity = 0.0f;
};

class SetSkyBoxHelper : public engine::Component {
public:
    std::shared_ptr<engine::Material> skyBoxMat;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool applied = false;
    std::shared_ptr<engine::Material> oldSkyBox;
};

}  // namespace game
