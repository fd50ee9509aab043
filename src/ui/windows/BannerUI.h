#pragma once
// The cross-promotion banner: once the feed is ready and has a banner, its picture is downloaded
// onto the button; a click opens the promoted game and masks the screen until the player is back.
#include <string>

#include "app/Subscribers.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
}

namespace game {

class BannerUI : public engine::Component {
public:
    engine::Ref<engine::Button> clickBtn;
    std::string scene = "Main";
    // A banner is worth little waiting: the picture's request gives up after this many seconds
    // without a byte, and after the second limit in all.
    int stallSeconds = 10;
    int timeLimitSeconds = 30;

    void OnBannerClick(const std::string& json);

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine ShowBanner();
    void Unsubscribe();
    Subscribers<bool>::Handle pauseHandle_;
};

}  // namespace game
