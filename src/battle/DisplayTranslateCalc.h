#pragma once
// Converts between normalised field units (0..1) and the reference canvas of 720 × 1280 units. On a
// screen taller than 9:16 the canvas grows in height (the width stays 720) and canvasScale.y says by
// how much; the battle lengthens its visible field by that factor so tiles keep their speed on screen.
#include "app/InnerSingleton.h"
#include "engine/core/Math.h"

namespace game {

class DisplayTranslateCalc : public InnerSingleton<DisplayTranslateCalc> {
public:
    float canvasWidth = 720.0f;
    float canvasHeight = 1280.0f;
    engine::Vector2 canvasScale{1.0f, 1.0f};

    // Fits the canvas to a screen of that many pixels. Done once, from the engine's screen, when the
    // shared instance is first made; tests call it on a fresh instance.
    void AdaptScreen(int screenWidth, int screenHeight);

    float ConvertToDisplayX(float n) const { return canvasWidth * n; }
    float ConvertToDisplayY(float n) const { return canvasHeight * n; }
    float ConvertToDisplayWidth(float n) const { return canvasWidth * n; }
    float ConvertToDisplayHeight(float n) const { return canvasHeight * n; }
    float ConvertToNormalizeX(float d) const { return d / canvasWidth; }
    float ConvertToNormlizeY(float d) const { return d / canvasHeight; }
    float GetAxisYScale() const { return canvasScale.y; }

    void InitSingleton() override;
};

}  // namespace game
