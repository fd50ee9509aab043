#pragma once
// The timed loading bar before the battle scene: it fills over `duration` seconds, then runs the
// action it was opened with (the step that enters the battle) once. Opened with a song's packages
// being read ahead, the full bar waits for them while the frames go on (a headless run, whose frames
// must not depend on how long the reading took, waits inside the frame the bar fills); packages that
// cannot be used close the window and run the failure action instead.
#include <memory>

#include "engine/core/Object.h"
#include "progress/PlayerFlowPorts.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class BattleLoading : public UIObject {
public:
    struct Request {
        UIAction onLoaded;
        std::shared_ptr<ISongPreload> preload;
        UIAction onFailed;
    };

    float duration = 1;
    engine::Ref<engine::Image> loadImg;
    engine::Ref<engine::Text> percentTxt;
    float timer = 0;
    UIAction onLoaded;
    // The song read ahead that the full bar waits for (none: it enters at once), and what runs
    // instead of onLoaded when that reading fails.
    std::shared_ptr<ISongPreload> preload;
    UIAction onFailed;

    void OnOpen(const UIParam& parameter) override;
    void OnUpdate() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    bool PreloadLetsIn();
};

}  // namespace game
