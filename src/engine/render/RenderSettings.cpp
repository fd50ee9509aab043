/*
 * Blends colours towards the fog and draws the sky as flat quads. For an object, ApplyFog works
 * out a depth from the main camera and passes it to the overload that takes a depth, which gets
 * the fog's share from FogAmount. DrawSkybox works apart from the fog and appends its quads to the
 * draw list.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Material.h"

namespace engine {

float RenderSettings::FogAmount(float depth) {
    if (!fog) return 0.0f;
    const float d = std::max(depth, 0.0f);
    float clear = 1.0f;  // the share of the object's own colour
    switch (fogMode) {
        case FogMode::Linear: {
            const float span = fogEndDistance - fogStartDistance;
            // With start 0 and end 300, a depth of 75 leaves 0.75 of the object's colour. A zero
            // or negative span would break the division, so it becomes a hard edge at the end
            // distance.
            clear = span > 0.0f ? (fogEndDistance - d) / span : (d < fogEndDistance ? 1.0f : 0.0f);
            break;
        }
        case FogMode::Exponential: clear = std::exp(-fogDensity * d); break;
        case FogMode::ExponentialSquared: {
            // A density of 0.01 at depth 100 gives x = 1, leaving about 0.37 of the colour.
            const float x = fogDensity * d;
            clear = std::exp(-x * x);
            break;
        }
    }
    // The clamp is needed because the linear formula exceeds 1 before the start distance and drops
    // below 0 past the end.
    return 1.0f - std::clamp(clear, 0.0f, 1.0f);
}

Color RenderSettings::ApplyFog(Color c, float depth) {
    const float f = FogAmount(depth);
    if (f <= 0.0f) return c;
    // Alpha is kept, so fog does not make a transparent object more solid.
    return {c.r + (fogColor.r - c.r) * f, c.g + (fogColor.g - c.g) * f, c.b + (fogColor.b - c.b) * f, c.a};
}

Color RenderSettings::ApplyFog(Color c, const GameObject& object) {
    if (!fog) return c;
    // An active canvas outside world space is exempt from fog, whatever its z.
    if (Canvas* canvas = object.GetComponentInParent<Canvas>();
        canvas && canvas->isActiveAndEnabled() && canvas->renderMode != RenderMode::WorldSpace)
        return c;
    const Camera* cam = Camera::main();
    // Depth is the difference in z alone and ignores the camera's rotation. Without a main camera
    // it is measured from z = 0.
    const float depth = object.transform().position().z - (cam ? cam->transform().position().z : 0.0f);
    return ApplyFog(c, depth);
}

void RenderSettings::DrawSkybox(DrawList& list, int screenWidth, int screenHeight) {
    if (!skybox) return;
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // Use the returned pointer before adding another quad, since growing the list may move its
    // commands.
    auto quad = [&](float y0, float y1, Color color) {
        DrawCommand cmd;
        cmd.corners[0] = {0, y0};
        cmd.corners[1] = {0, y1};
        cmd.corners[2] = {w, y1};
        cmd.corners[3] = {w, y0};
        cmd.color = color;
        cmd.objectPath = "Skybox";
        list.commands.push_back(std::move(cmd));
        return &list.commands.back();
    };
    // A texture takes precedence over the gradient, and a missing "_Tint" leaves it unchanged.
    if (skybox->mainTexture) {
        DrawCommand* cmd = quad(0, h, skybox->GetColor("_Tint"));
        cmd->texture = skybox->mainTexture;
        return;
    }
    const Color base = skybox->GetColor("_Color");
    const Color bottom = skybox->HasProperty("_BottomColor") ? skybox->GetColor("_BottomColor") : base;
    const Color top = skybox->HasProperty("_TopColor") ? skybox->GetColor("_TopColor") : base;
    for (int i = 0; i < SKY_BANDS; ++i) {
        // Each band takes the gradient's colour at its middle.
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(SKY_BANDS);
        const Color c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                      bottom.b + (top.b - bottom.b) * t, bottom.a + (top.a - bottom.a) * t};
        // A band's top edge and the next one's bottom edge come from the same calculation, so no
        // gap opens between them.
        quad(h * static_cast<float>(i) / SKY_BANDS, h * static_cast<float>(i + 1) / SKY_BANDS, c);
    }
}

void RenderSettings::Reset() {
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    skybox.reset();
}

}  // namespace engine
