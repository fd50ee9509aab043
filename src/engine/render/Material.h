#pragma once
// A material: named colour and float properties and a main texture, as shaders would read them. The
// renderers multiply their colour by "_Color" (and "_TintColor") when the material has it, so tweens
// that fade a material's colour fade what is drawn.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Material {
public:
    std::string name;
    std::shared_ptr<Texture> mainTexture;

    bool HasProperty(const std::string& property) const;
    Color GetColor(const std::string& property) const;  // white when the material lacks it
    void SetColor(const std::string& property, Color c);
    float GetFloat(const std::string& property) const;  // 0 when the material lacks it
    void SetFloat(const std::string& property, float v);
    // The main colour ("_Color").
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    // The tint a renderer applies: "_Color" times "_TintColor", each white when missing.
    Color Tint() const;

    // {"name": "...", "colors": {"_Color": [r, g, b, a]}, "floats": {"_ModTime": 0}}
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j);

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

// Colour helpers shared by the render components.
Color operator*(Color a, Color b);
Color ColorFromJson(const nlohmann::json& j, Color fallback);
Vector2 Vector2FromJson(const nlohmann::json& j, Vector2 fallback);

}  // namespace engine
