/*
 * Turns images into quad commands, adding the sprite or texture, fill settings and border sizes to
 * what BeginCommand prepares. Draw first drops images that would show nothing, then fits the quad
 * to the sprite if asked, and last sets the options for the image type. RawImage takes the short
 * path: a whole texture and a region of it, with no sprite handling.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRef.h"

namespace engine {

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    // Axis 0 is the width and 1 the height; each sprite pixel becomes one layout unit.
    rt->SetSizeWithCurrentAnchors(0, sprite->rect.width);
    rt->SetSizeWithCurrentAnchors(1, sprite->rect.height);
}

void Image::Draw(DrawList& list) {
    // These checks come before BeginCommand because that already adds a command to the list.
    if (!rectTransform() || drawColor().a <= 0) return;
    if (type == Type::Filled && fillAmount_ <= 0) return;
    DrawCommand& cmd = BeginCommand(list, DrawKind::Quad);
    if (sprite) {
        cmd.texture = sprite->texture;
        cmd.uv = SpriteUv(*sprite);
        if (preserveAspect && type == Type::Simple && sprite->rect.width > 0 && sprite->rect.height > 0) {
            // Shrink the quad about its centre to the sprite's aspect.
            Vector2 c = (cmd.corners[0] + cmd.corners[2]) * 0.5f;
            Vector2 right = (cmd.corners[3] - cmd.corners[0]), up = (cmd.corners[1] - cmd.corners[0]);
            float w = std::hypot(right.x, right.y), h = std::hypot(up.x, up.y);
            float aspect = sprite->rect.width / sprite->rect.height;
            float sx = 1, sy = 1;
            // A 200×100 quad with a square sprite has w / h = 2 > 1, so sx = 1 × 100 / 200 = 0.5
            // and the width becomes 100. A 100×200 quad takes the other branch, and sy = 0.5 cuts
            // the height to 100.
            if (h > 0 && w / h > aspect) sx = aspect * h / w;
            else if (w > 0) sy = (w / aspect) / h;
            for (auto& p : cmd.corners) {
                // Projecting onto an edge and dividing by its squared length gives a share of that
                // edge, ±0.5 for each corner of a rectangle. Scaling the shares moves the corners
                // along the quad's own sides, whatever its rotation.
                Vector2 d = p - c;
                // Decompose along the quad's own axes so rotated images keep their shape.
                float along = w > 0 ? (d.x * right.x + d.y * right.y) / (w * w) : 0;
                float across = h > 0 ? (d.x * up.x + d.y * up.y) / (h * h) : 0;
                p = c + right * (along * sx) + up * (across * sy);
            }
        }
    }
    switch (type) {
        case Type::Simple: cmd.imageType = 0; break;
        case Type::Sliced:
        // Tiled images are drawn as sliced ones, since the command has no tiled type.
        case Type::Tiled: cmd.imageType = 1; break;
        case Type::Filled: cmd.imageType = 2; break;
    }
    if (cmd.imageType == 1) {
        std::array<float, 4> b = sprite ? SpriteBorder(*sprite) : std::array<float, 4>{0, 0, 0, 0};
        cmd.border[0] = {b[0], b[1]};
        cmd.border[1] = {b[2], b[3]};
        Vector3 s = transform().lossyScale();
        const ScreenMapping screen = ScreenMappingFor(*gameObject());
        // Maps two points one world unit apart; the difference cancels the camera position and
        // leaves pixels per unit. At 100 pixels per unit and an object scale of 2, a border pixel
        // covers 200 screen pixels; under a screen-space canvas the probe is 1, so the object's
        // scale alone counts.
        Vector2 probe = screen.Apply({1, 0}) - screen.Apply({0, 0});
        cmd.borderScale = std::fabs(s.x) * std::hypot(probe.x, probe.y);
    }
    cmd.fillAmount = fillAmount_;
    cmd.fillMethod = static_cast<int>(fillMethod);
    cmd.fillOrigin = fillOrigin;
    cmd.fillClockwise = fillClockwise;
}

void Image::LoadSettings(const nlohmann::json& s, const ObjectResolver& resolver) {
    LoadGraphicSettings(s);
    if (s.contains("sprite")) sprite = ResolveSprite(s["sprite"], resolver);
    // Clamping before the cast keeps a number outside the range from becoming an enum value that
    // the switch in Draw does not handle.
    if (s.contains("type") && s["type"].is_number_integer()) type = static_cast<Type>(std::clamp(s["type"].get<int>(), 0, 3));
    if (s.contains("fillMethod") && s["fillMethod"].is_number_integer())
        fillMethod = static_cast<FillMethod>(std::clamp(s["fillMethod"].get<int>(), 0, 4));
    if (s.contains("fillOrigin") && s["fillOrigin"].is_number_integer()) fillOrigin = s["fillOrigin"].get<int>();
    if (s.contains("fillClockwise") && s["fillClockwise"].is_boolean()) fillClockwise = s["fillClockwise"].get<bool>();
    if (s.contains("fillAmount") && s["fillAmount"].is_number()) SetFillAmount(s["fillAmount"].get<float>());
    if (s.contains("preserveAspect") && s["preserveAspect"].is_boolean()) preserveAspect = s["preserveAspect"].get<bool>();
}

void RawImage::Draw(DrawList& list) {
    if (!rectTransform() || drawColor().a <= 0) return;
    DrawCommand& cmd = BeginCommand(list, DrawKind::Quad);
    cmd.texture = texture;
    cmd.uv = uvRect;
}

void RawImage::LoadSettings(const nlohmann::json& s, const ObjectResolver& resolver) {
    LoadGraphicSettings(s);
    // The texture is looked up by name through a template resolver; with another kind of resolver
    // the current texture stays.
    if (s.contains("texture") && s["texture"].is_string())
        if (const TemplateResolver* tr = AsTemplateResolver(resolver))
            texture = tr->FindAsset<Texture>(s["texture"].get<std::string>());
}

}  // namespace engine
