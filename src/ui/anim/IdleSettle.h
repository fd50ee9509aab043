#pragma once
// Lets the endless animations of its object come to rest while nobody touches the game: after
// `seconds` without a touch, click, key or mouse movement, each looping script animation on the
// object plays out its pass and stops where it started; the next input starts them again. A screen
// the player only reads then stops changing, and the window stops drawing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

class ScriptAnimBase;

class IdleSettle : public engine::Component {
public:
    float seconds = 5;

    bool settled() const { return settling_; }
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    bool InputThisFrame();

    std::vector<engine::Ref<ScriptAnimBase>> loops_;
    float quiet_ = 0;
    bool settling_ = false;
    engine::Vector2 mouse_{};
    bool haveMouse_ = false;
};

}  // namespace game
