#pragma once
// The window a song's gold button opens when the player cannot pay: it says how much gold the player
// has and offers `rewardGold` gold for watching a rewarded video (advert scene moneyAD). Gold is
// earned nowhere else, so every text it shows is computed from the real numbers.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ADGoldUI : public UIObject {
public:
    // Gold paid for one watched video (set on the template).
    int rewardGold = 20;
    engine::Ref<engine::Text> infoTxt;
    engine::Ref<engine::Button> videoBtn;
    engine::Ref<engine::Button> closeBtn;

    void OnOpen(const UIParam& parameter) override;
    // Shows the player's gold and the offer.
    void OnRefresh() override;
    void OnVideoClick();
    void OnCloseClick() { Close(); }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
};

}  // namespace game
