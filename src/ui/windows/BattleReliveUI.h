#pragma once
// The revive offer after a failed run: watch a video or pay gold to go on, or give up. A countdown
// runs down meanwhile; tapping beside the buttons hurries it.
#include "engine/core/Object.h"
#include "services/AdsState.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class BattleReliveUI : public UIObject {
public:
    static constexpr int GOLD_COST = 8;

    engine::Ref<engine::Image> timeImg;
    engine::Ref<engine::Button> videoBtn;
    engine::Ref<engine::Button> goldBtn;
    engine::Ref<engine::Button> endBtn;
    int waitTime = 5;
    float time = 0;
    bool isClick = false;

    void OnOpen(const UIParam& parameter) override;
    void OnUpdate() override;

    void OnStartClick();
    void OnGoldClick();
    void OnEnd();
    void OnVideoState(AdsState state);

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    void Relive();
};

}  // namespace game
