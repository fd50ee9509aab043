#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "ui/anim/AnimationCurve.h"
#include "ui/anim/ScriptAnimBase.h"

namespace game {

// Several track movements blended by weight: each item moves along its own track in its own time
// window, and the target sits at the weighted average of the items under way.
class Pos2DTrackTweenMix : public ScriptAnimBase {
public:
    struct Pos2DMixData {
        engine::Vector2 from{};
        engine::Vector2 to{};
        float duration = 1;
        float delay = 0;
        AnimationCurve timeCurve = AnimationCurve::Linear(0, 0, 1, 1);
        AnimationCurve trackCurve = AnimationCurve::Linear(0, 0, 1, 1);
        AnimationCurve weightCurve = AnimationCurve::Constant(1);
    };

    engine::Ref<engine::Transform> target;  // own transform when not set
    bool local = true;
    std::vector<Pos2DMixData> mixDatas;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoOnPlay() override;
    void DoOnUpdate() override;
};

}  // namespace game
