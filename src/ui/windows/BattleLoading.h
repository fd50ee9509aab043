#pragma once
// The timed loading bar before the battle scene: it fills over `duration` seconds, then runs the
// action it was opened with (the step that enters the battle) once.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class BattleLoading : public UIObject {
public:
    float duration = 1;
    engine::Ref<engine::Image> loadImg;
    engine::Ref<engine::Text> percentTxt;
    float timer = 0;
    UIAction onLoaded;

    void OnOpen(const UIParam& parameter) override;
    void OnUpdate() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
