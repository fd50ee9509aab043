/*
 * Draws a sprite as one textured quad in the draw list and keeps the material handling that
 * renderers share. Draw sizes the quad in world units, places it with the object's transform, maps
 * it to the screen, then adds tint, fog and texture region. LoadSettings fills the fields Draw
 * reads, and a missing key leaves its field as it was.
 */
#include "engine/render/SpriteRenderer.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRef.h"

namespace engine {

// The first call replaces sharedMaterial with a private copy, or a new material when there was
// none; later calls return that same copy. Other renderers keep the object they already hold.
std::shared_ptr<Material> Renderer::material() {
    if (!ownMaterial_) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        ownMaterial_ = true;
    }
    return sharedMaterial;
}

void Renderer::LoadRendererSettings(const nlohmann::json& s) {
    if (s.contains("sortingOrder") && s["sortingOrder"].is_number_integer()) order_ = s["sortingOrder"].get<int>();
    if (s.contains("material") && s["material"].is_object()) {
        sharedMaterial = Material::FromJson(s["material"]);
        // The flag goes back to false with the new material, so the next material() call copies it
        // before anyone changes it.
        ownMaterial_ = false;
    }
}

void SpriteRenderer::Draw(DrawList& list) {
    if (!sprite) return;
    Color c = sharedMaterial ? color * sharedMaterial->Tint() : color;
    // Tested before list.Add(), so an invisible sprite leaves no command in the list.
    if (c.a <= 0) return;
    // A zero or negative setting falls back to 100, which avoids a division by zero. A 200 by 50
    // pixel sprite is then 2 by 0.5 units.
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    float w = sprite->rect.width / ppu, h = sprite->rect.height / ppu;
    Affine2D m = transform().localToWorld();
    // Corner order is bottom left, top left, top right, bottom right; the flips below depend on
    // it.
    Vector2 local[4] = {{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}};
    DrawCommand& cmd = list.Add();
    const ScreenMapping screen = ScreenMappingFor(*gameObject());
    for (int i = 0; i < 4; ++i) cmd.corners[i] = screen.Apply(m.Apply(local[i]));
    // Swapping left and right corners mirrors the picture because the texture region stays the
    // same. With both flips on, the result is a half turn.
    if (flipX) {
        std::swap(cmd.corners[0], cmd.corners[3]);
        std::swap(cmd.corners[1], cmd.corners[2]);
    }
    if (flipY) {
        std::swap(cmd.corners[0], cmd.corners[1]);
        std::swap(cmd.corners[2], cmd.corners[3]);
    }
    cmd.color = RenderSettings::ApplyFog(c, *gameObject());
    cmd.texture = sprite->texture;
    cmd.uv = SpriteUv(*sprite);
}

void SpriteRenderer::LoadSettings(const nlohmann::json& s, const ObjectResolver& resolver) {
    LoadRendererSettings(s);
    if (s.contains("sprite")) sprite = ResolveSprite(s["sprite"], resolver);
    if (s.contains("color")) color = ColorFromJson(s["color"], color);
    if (s.contains("flipX") && s["flipX"].is_boolean()) flipX = s["flipX"].get<bool>();
    if (s.contains("flipY") && s["flipY"].is_boolean()) flipY = s["flipY"].get<bool>();
    if (s.contains("pixelsPerUnit") && s["pixelsPerUnit"].is_number()) pixelsPerUnit = s["pixelsPerUnit"].get<float>();
}

}  // namespace engine
