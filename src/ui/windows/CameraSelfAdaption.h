#pragma once
#include "engine/core/Component.h"

namespace game {

// Sizes an orthographic camera so that a design `matchWidth` units wide fills the screen's width,
// whatever the screen's aspect.
class CameraSelfAdaption : public engine::Component {
public:
    float matchWidth = 720;
    float pixelPerUnit = 100;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
};

}  // namespace game
