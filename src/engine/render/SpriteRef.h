#pragma once
// Sprites as the render components use them: found by the name a template gives, made from a whole
// texture, and their nine-slice borders.
#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"

namespace engine {

// A sprite covering all of `texture` (null for a null texture).
std::shared_ptr<Sprite> SpriteOfTexture(const std::shared_ptr<Texture>& texture);

// The sprite a template setting names: "<texture path>" for a whole texture, or
// "<atlas path>#<sprite name>" for a sprite of an atlas. Null (and a warning) when it is not found;
// null without a word for a JSON null.
std::shared_ptr<Sprite> ResolveSprite(const nlohmann::json& value, const ObjectResolver& resolver);

// Left, bottom, right and top borders in texture pixels (zero when the sprite has none).
std::array<float, 4> SpriteBorder(const Sprite& sprite);

// The sprite's region as normalised texture coordinates with the origin at the bottom left.
Rect SpriteUv(const Sprite& sprite);

}  // namespace engine
