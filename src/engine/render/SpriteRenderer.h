#pragma once
// World-space drawing: a Renderer has a material and a sorting order; a SpriteRenderer draws a sprite
// centred on its object, `pixelsPerUnit` sprite pixels to a world unit, seen through the main camera.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace engine {

class Material;

class Renderer : public Component, public Drawable {
public:
    int sortingOrder() const override { return order_; }
    void SetSortingOrder(int order) { order_ = order; }
    // The material shared with others, and this renderer's own copy (made on first use, as changing
    // one renderer's colour must not change every renderer that shares the material).
    std::shared_ptr<Material> sharedMaterial;
    std::shared_ptr<Material> material();

protected:
    void LoadRendererSettings(const nlohmann::json& s);
    int order_ = 0;
    bool ownMaterial_ = false;
};

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
    float pixelsPerUnit = 100;

    void Draw(DrawList& list) override;
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;
};

}  // namespace engine
