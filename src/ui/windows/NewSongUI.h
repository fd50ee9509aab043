#pragma once
// Offers the songs the player has just earned by stars or crowns, opening each one for good; with
// nothing to offer it closes at once.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class GameObject;
}

namespace game {

class NewSongUI : public UIObject {
public:
    engine::Ref<engine::GameObject> songRoot;
    int offered = 0;

    void OnOpen(const UIParam& parameter) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    engine::Ref<engine::GameObject> closeBtnObj_;
};

}  // namespace game
