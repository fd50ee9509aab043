#pragma once
// The song card shown over the field until the start tile is pressed: the song, its singer, the
// best score and medals, and a note when the song still needs a video before each play.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class MedalUISetter;

class BattleStartUI : public UIObject {
public:
    engine::Ref<MedalUISetter> medalSetter;
    engine::Ref<engine::Text> songTxt;
    int titleSize_ = 0;  // the template's title size (long titles are set smaller)
    engine::Ref<engine::Text> musicianTxt;
    engine::Ref<engine::Text> scoreTxt;
    engine::Ref<engine::GameObject> unlockTip;

    void OnOpen(const UIParam& parameter) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
