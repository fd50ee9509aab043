/*
 * Turns the sprite reference of a template into a Sprite and works out the numbers a drawer needs
 * from one. ResolveSprite looks the path up through the template resolver, then either wraps the
 * whole texture with SpriteOfTexture or asks the atlas for the named part. SpriteBorder and
 * SpriteUv only read a sprite already found, so they can be called for each draw.
 */
#include "engine/render/SpriteRef.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Sprite> SpriteOfTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = texture->name;
    s->texture = texture;
    s->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return s;
}

// A value that is no string, an empty string or a resolver that is not a template resolver gives
// null without a warning; only a reference that was looked up and failed is logged.
std::shared_ptr<Sprite> ResolveSprite(const nlohmann::json& value, const ObjectResolver& resolver) {
    if (!value.is_string()) return nullptr;
    const std::string ref = value.get<std::string>();
    const TemplateResolver* tr = AsTemplateResolver(resolver);
    if (ref.empty() || !tr) return nullptr;
    auto hash = ref.find('#');
    // Without a '#', find gives npos and substr takes the whole text, so one line serves both
    // forms.
    std::string path = ref.substr(0, hash);
    std::shared_ptr<Asset> asset = tr->FindAsset(path);
    std::shared_ptr<Sprite> sprite;
    if (asset) {
        if (hash == std::string::npos) {
            sprite = SpriteOfTexture(asset->As<Texture>());
        } else if (auto atlas = asset->As<SpriteAtlas>()) {
            sprite = atlas->GetSprite(std::string_view(ref).substr(hash + 1));
        }
    }
    if (!sprite) Log::Warning("Sprite not found: " + ref);
    return sprite;
}

std::array<float, 4> SpriteBorder(const Sprite& sprite) {
    return {sprite.border[0], sprite.border[1], sprite.border[2], sprite.border[3]};
}

Rect SpriteUv(const Sprite& sprite) {
    if (!sprite.texture || sprite.texture->width <= 0 || sprite.texture->height <= 0) return {0, 0, 1, 1};
    float tw = static_cast<float>(sprite.texture->width), th = static_cast<float>(sprite.texture->height);
    const Rect& r = sprite.rect;
    // The rectangle counts y from the texture's top, so its lower edge becomes the bottom-left
    // origin. In a 100 by 200 texture, {10, 20, 30, 40} gives {0.1, 0.7, 0.3, 0.2}.
    return {r.x / tw, 1.0f - (r.y + r.height) / th, r.width / tw, r.height / th};
}

}  // namespace engine
