#pragma once
// An orthographic 2D camera: world objects outside canvases (sprite renderers, particles) are seen
// through the main camera, `orthographicSize` world units from the centre to the top of the screen.
// It also gives the frame its clear colour.
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class Camera : public Component, public Drawable {
public:
    bool orthographic = true;
    float orthographicSize = 6.4f;
    Color backgroundColor{0, 0, 0, 1};
    int depth = 0;

    // The enabled camera with the lowest depth (the first one enabled among equals); null when none.
    static Camera* main();

    // World point to viewport pixels (origin bottom left), and back.
    Vector2 WorldToScreenPoint(Vector2 world) const;
    Vector2 ScreenToWorldPoint(Vector2 screen) const;
    // Viewport pixels per world unit.
    float pixelsPerUnit() const;

    void Draw(DrawList& list) override;
    int sortingOrder() const override { return -(1 << 30); }
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Where a component's world coordinates land on screen: objects under a screen-space canvas are laid
// out in viewport pixels already; everything else goes through the main camera (identity without one).
Vector2 WorldToScreen(const GameObject& object, Vector2 world);

// The same mapping worked out once for an object, for code that maps several of its points.
struct ScreenMapping {
    bool throughCamera = false;
    Vector2 camera{};  // the camera's position
    float ppu = 1;
    Vector2 centre{};  // half the viewport

    // Exactly what Camera::WorldToScreenPoint gives.
    Vector2 Apply(Vector2 world) const {
        if (!throughCamera) return world;
        return {(world.x - camera.x) * ppu + centre.x, (world.y - camera.y) * ppu + centre.y};
    }
};
ScreenMapping ScreenMappingFor(const GameObject& object);

}  // namespace engine
