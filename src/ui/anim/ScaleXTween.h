#pragma once
#include "ui/anim/TweenBase.h"

namespace game {

// Scales its own object along x only (bars that grow sideways).
class ScaleXTween : public TweenBase {
public:
    float from = 0;
    float to = 1;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void DoTween(float t) override;
};

}  // namespace game
