#pragma once
// A message with one close button. Opened with a WarningUI::DataClass it shows that text and runs
// its action when the player closes it; opened without one it shows the template's own text.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class WarningUI : public UIObject {
public:
    struct DataClass {
        std::string text;
        std::function<void()> funcOnClose;
    };

    engine::Ref<engine::Text> warningTxt;
    engine::Ref<engine::Button> closeBtn;
    std::function<void()> funcOnClose;

    void OnOpen(const UIParam& parameter) override;
    // The close button: the action (if any), then the window closes.
    void OnCloseClick();
    void KeyClose() override { OnCloseClick(); }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
};

}  // namespace game
