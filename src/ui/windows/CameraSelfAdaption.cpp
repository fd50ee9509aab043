/*
 * Sets the camera's orthographic size once at start, from the design width and the screen's
 * aspect; a later change of screen size is not followed.
 */
#include "ui/windows/CameraSelfAdaption.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/system/Device.h"
#include "ui/windows/UiSettings.h"

namespace game {

void CameraSelfAdaption::Start() {
    auto* cam = GetComponent<engine::Camera>();
    if (!cam || !cam->orthographic) return;
    int width = engine::Screen::width();
    if (width <= 0 || pixelPerUnit == 0) return;
    // With the default settings a 720 by 1280 screen gives 360 * 1280 / 720 / 100 = 6.4.
    cam->orthographicSize = matchWidth * 0.5f * static_cast<float>(engine::Screen::height()) /
                            static_cast<float>(width) / pixelPerUnit;
}

void CameraSelfAdaption::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    settings::Read(s, "matchWidth", matchWidth);
    settings::Read(s, "pixelPerUnit", pixelPerUnit);
}

}  // namespace game
