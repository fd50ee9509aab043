#pragma once
// The window over the start-up resource check: a bar that eases towards the reported progress.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LoginUI : public UIObject {
public:
    engine::Ref<engine::Image> processImg;
    engine::Ref<engine::Text> processTxt;
    float targetProcess = 0;
    float curProcess = 0;

    // `cur` of `total` steps done; the bar heads for that fraction.
    void SetProcess(int cur, int total);

    void OnUpdate() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
