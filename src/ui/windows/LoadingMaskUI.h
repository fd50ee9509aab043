#pragma once
// A full-screen mask that blocks the pointer, with one line of text.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Text;
}

namespace game {

class LoadingMaskUI : public UIObject {
public:
    engine::Ref<engine::Text> tipTxt;

    void OnOpen(const UIParam& parameter) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
