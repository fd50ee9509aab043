/*
 * Holds a material's colours and floats by name and turns JSON into materials, colours and
 * vectors. Reading a missing name gives a neutral value without adding it to the map, so a getter
 * never changes what HasProperty answers. FromJson fills a new material through the setters, and
 * bad input yields a default or the caller's fallback.
 */
#include "engine/render/Material.h"

#include <cctype>

namespace engine {

// True for a name of either kind, so a name stored only as a float passes here while GetColor
// still returns white for it.
bool Material::HasProperty(const std::string& p) const { return colors_.count(p) || floats_.count(p); }

Color Material::GetColor(const std::string& p) const {
    auto it = colors_.find(p);
    return it == colors_.end() ? Color::white() : it->second;
}
void Material::SetColor(const std::string& p, Color c) { colors_[p] = c; }

float Material::GetFloat(const std::string& p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetFloat(const std::string& p, float v) { floats_[p] = v; }

Color Material::Tint() const { return GetColor("_Color") * GetColor("_TintColor"); }

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j) {
    auto m = std::make_shared<Material>();
    if (!j.is_object()) return m;
    if (j.contains("name") && j["name"].is_string()) m->name = j["name"].get<std::string>();
    // A malformed colour is stored as white and so still counts as a property, whereas a malformed
    // float is skipped.
    if (j.contains("colors") && j["colors"].is_object())
        for (auto& [k, v] : j["colors"].items()) m->SetColor(k, ColorFromJson(v, Color::white()));
    if (j.contains("floats") && j["floats"].is_object())
        for (auto& [k, v] : j["floats"].items())
            if (v.is_number()) m->SetFloat(k, v.get<float>());
    return m;
}

Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color ColorFromJson(const nlohmann::json& j, Color fallback) {
    // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (auto& x : j)
            if (!x.is_number()) return fallback;
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.size() != 6 && s.size() != 8) return fallback;
        // Checked first because stoul throws on text without digits and accepts signs and spaces.
        // The cast matters since isxdigit is undefined for negative char values.
        for (char ch : s)
            if (!std::isxdigit(static_cast<unsigned char>(ch))) return fallback;
        unsigned long v = std::stoul(s, nullptr, 16);
        // Makes room for an opaque alpha so both lengths unpack alike: FF8000 becomes FF8000FF.
        if (s.size() == 6) v = (v << 8) | 0xFF;
        return {static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
                static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
    }
    return fallback;
}

Vector2 Vector2FromJson(const nlohmann::json& j, Vector2 fallback) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) return {j[0].get<float>(), j[1].get<float>()};
    return fallback;
}

}  // namespace engine
