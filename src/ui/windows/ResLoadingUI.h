#pragma once
// The window shown while a song's packages download.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class ResLoadingUI : public UIObject {
public:
    engine::Ref<engine::Image> loadImg;
    engine::Ref<engine::Text> percentTxt;

    void SetProcess(float fraction);

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
