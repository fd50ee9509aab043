#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Hides a decoration that belongs to a particle effect once the effect has died out: at once, or
// after its own tween has played out (a fade).
class ParticleChildAutoHide : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> parent;  // nearest particle system up the hierarchy when not set
    engine::Ref<TweenBase> tween;                // its own tween, if any
    bool watching() const { return watching_; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void OnEnable() override { watching_ = true; }
    void Update() override;

private:
    bool watching_ = false;
};

}  // namespace game
