#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "ui/anim/ScriptAnimBase.h"

namespace game {

// Spins a transform about a point of its own: one pass is one full turn (with rotDir 1).
class RotateAnim : public ScriptAnimBase {
public:
    engine::Ref<engine::Transform> target;  // own transform when not set
    engine::Vector3 pivot{0, 0, 0};         // in the target's own space
    engine::Vector3 axis{0, 0, 1};
    int rotDir = 1;

    // The pivot in world space, as found when the play started.
    engine::Vector2 worldPivot() const { return worldPivot_; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoOnPlay() override;
    void DoOnUpdate() override;

private:
    engine::Vector2 WorldPivot() const;
    engine::Vector2 worldPivot_{};
};

}  // namespace game
