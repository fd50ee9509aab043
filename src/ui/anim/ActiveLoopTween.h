#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ui/anim/TweenBase.h"

namespace game {

// A blinking loop: the target is shown for the first half of every pass and hidden for the second.
// Point `target` at a child: hiding its own object would also stop this component's frames.
class ActiveLoopTween : public TweenBase {
public:
    engine::Ref<engine::GameObject> target;  // own object when not set

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
