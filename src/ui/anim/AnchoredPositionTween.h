#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Moves a user-interface rectangle's anchored position from `from` to `to`.
class AnchoredPositionTween : public TweenBase {
public:
    engine::Ref<engine::RectTransform> target;  // own rectangle when not set
    engine::Vector2 from{};
    engine::Vector2 to{};

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
