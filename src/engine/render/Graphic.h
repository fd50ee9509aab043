#pragma once
// Base of the user-interface graphics (images and texts): a colour, an optional material whose tint
// multiplies it, whether the pointer hit test sees it, and the shared drawing of its rectangle.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class Material;

class Graphic : public Component, public Drawable {
public:
    Color color() const { return color_; }
    virtual void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    bool raycastTarget = true;
    std::shared_ptr<Material> material;

    // The colour drawn: the colour times the material's tint.
    Color drawColor() const;
    // True when the viewport point (pixels, origin bottom left) lies on this graphic's rectangle.
    virtual bool Raycast(Vector2 screenPoint) const;

protected:
    // Adds a command with this graphic's corners on screen, colour and object path filled in.
    DrawCommand& BeginCommand(DrawList& list, DrawKind kind) const;
    // Reads "color", "raycastTarget" and "material" settings.
    void LoadGraphicSettings(const nlohmann::json& s);

    Color color_ = Color::white();
};

// "Canvas/Panel/Button": an object's path from its root, as draw lists and the gallery name it.
std::string ObjectPath(const GameObject& object);
// The same written into `out` (its storage reused).
void WriteObjectPath(const GameObject& object, std::string& out);

}  // namespace engine
