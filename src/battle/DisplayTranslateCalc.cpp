#include "battle/DisplayTranslateCalc.h"

#include <cmath>

#include "engine/system/Device.h"

namespace game {

void DisplayTranslateCalc::InitSingleton() { AdaptScreen(engine::Screen::width(), engine::Screen::height()); }

void DisplayTranslateCalc::AdaptScreen(int screenWidth, int screenHeight) {
    // A screen without width says nothing about its shape; keep the reference canvas.
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const float h = static_cast<float>(screenHeight);
    const float w = static_cast<float>(screenWidth);
    if (std::fabs(h / w - canvasHeight / canvasWidth) > 0.001f) {
        const float oldHeight = canvasHeight;
        canvasHeight = h / w * canvasWidth;
        canvasScale.y = canvasHeight / oldHeight;
    }
}

}  // namespace game
