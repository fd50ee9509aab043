#include "ui/windows/DeviceHelper.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/sdk/NotchQuery.h"
#include "engine/system/Device.h"

namespace game {

void DeviceHelper::InitSingleton() {
    // The helper outlives scene changes, like the device it describes.
    if (gameObject()) gameObject()->DontDestroyOnLoad();
}

void DeviceHelper::Start() {
    engine::NotchQuery::Init();
    engine::Log::Info("NotchOffset:" + std::to_string(0));
    // A layout that asked before this start already holds the real answer: keep it rather than
    // forgetting the notch for the rest of the run.
    if (!notchAsked) notchWidth = 0;
}

float DeviceHelper::NotchWidth() {
    if (!notchAsked) {
        notchAsked = true;
        int height = engine::NotchQuery::GetNotchHeight();
        engine::Log::Info("NotchOffsetInPixel:" + std::to_string(height));
        int width = engine::Screen::width();
        notchWidth = width > 0 ? static_cast<float>(height) * 720.0f / static_cast<float>(width) : 0.0f;
    }
    return notchWidth;
}

}  // namespace game
