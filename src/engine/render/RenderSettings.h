#pragma once
// The scene's fog and sky box, the two look settings a background may change while it lives.
//
// Fog tints world sprites (objects outside canvases) towards the fog colour by their depth, the
// distance along z from the main camera to the object; user-interface images are never fogged. The
// sky box is drawn behind everything by the main camera: the material's main texture stretched over
// the screen when it has one (tinted by "_Tint"), otherwise a vertical gradient from "_BottomColor"
// to "_TopColor" (each "_Color" when missing).
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class GameObject;
class Material;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline float fogDensity = 0.01f;
    // Linear fog: none up to the start distance, all of it from the end distance on.
    static inline float fogStartDistance = 0.0f;
    static inline float fogEndDistance = 300.0f;
    static inline std::shared_ptr<Material> skybox;

    // How much of the fog colour shows at this depth: 0 (none, also with fog off) to 1.
    static float FogAmount(float depth);
    // A colour seen at this depth: its red, green and blue moved towards the fog colour; alpha kept.
    static Color ApplyFog(Color color, float depth);
    // A world object's colour as fog shows it; objects under a screen-space canvas keep theirs.
    static Color ApplyFog(Color color, const GameObject& object);
    // The sky box's commands, covering a screen of this size (nothing without a sky box).
    static void DrawSkybox(DrawList& list, int screenWidth, int screenHeight);
    // Back to no fog and no sky box (tests, scene resets).
    static void Reset();

    // Bands of the gradient sky: enough that no step shows on a phone screen.
    static constexpr int SKY_BANDS = 64;
};

}  // namespace engine
