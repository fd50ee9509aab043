#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Graphic.h"
#include "ui/anim/TweenBase.h"

namespace game {

// Fades several user-interface graphics together (every graphic below it when none are set).
class AlphasTween : public TweenBase {
public:
    std::vector<engine::Ref<engine::Graphic>> targets;
    float from = 0;
    float to = 1;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoTween(float t) override;
};

}  // namespace game
