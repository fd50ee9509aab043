#pragma once
// A question with two answers: the action button (which runs the action, then closes) and the keep
// button (which only closes; so do the back key and Escape). Opened with a ConfirmUI::DataClass.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ConfirmUI : public UIObject {
public:
    struct DataClass {
        std::string text;
        std::string actionLabel;
        std::function<void()> onConfirm;
    };

    engine::Ref<engine::Text> questionTxt, actionTxt;
    engine::Ref<engine::Button> actionBtn, keepBtn;

    void OnOpen(const UIParam& parameter) override;
    void OnActionClick();

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    std::function<void()> onConfirm_;
};

}  // namespace game
