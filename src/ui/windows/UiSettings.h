#pragma once
// Reading the animation and sound components' template settings. Every reader leaves the field as it
// is when the key is missing or of the wrong type, so a template only names what it changes.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "ui/anim/AnimationCurve.h"

namespace game::settings {

inline void Read(const nlohmann::json& s, const char* key, bool& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_boolean()) out = it->get<bool>();
}
inline void Read(const nlohmann::json& s, const char* key, float& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_number()) out = it->get<float>();
}
inline void Read(const nlohmann::json& s, const char* key, int& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_number()) out = it->get<int>();
}
inline void Read(const nlohmann::json& s, const char* key, std::string& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_string()) out = it->get<std::string>();
}

inline bool ReadFloats(const nlohmann::json& j, float* out, size_t n) {
    if (j.is_array()) {
        if (j.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (!j[i].is_number()) return false;
        for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
        return true;
    }
    if (j.is_object()) {
        static const char* names[] = {"x", "y", "z", "w"};
        for (size_t i = 0; i < n; ++i) {
            auto it = j.find(names[i]);
            if (it != j.end() && it->is_number()) out[i] = it->get<float>();
        }
        return true;
    }
    return false;
}
inline void Read(const nlohmann::json& s, const char* key, engine::Vector2& out) {
    auto it = s.find(key);
    if (it == s.end()) return;
    float v[2] = {out.x, out.y};
    if (ReadFloats(*it, v, 2)) out = {v[0], v[1]};
}
inline void Read(const nlohmann::json& s, const char* key, engine::Vector3& out) {
    auto it = s.find(key);
    if (it == s.end()) return;
    float v[3] = {out.x, out.y, out.z};
    if (it->is_array() && it->size() == 2) v[2] = out.z;
    if (ReadFloats(*it, v, it->is_array() ? std::min<size_t>(3, it->size()) : 3)) out = {v[0], v[1], v[2]};
}
// A curve; `null` removes it (a tween without a curve uses the plain time).
inline void Read(const nlohmann::json& s, const char* key, AnimationCurve& out, bool* present = nullptr) {
    auto it = s.find(key);
    if (it == s.end()) return;
    if (it->is_null()) {
        out = AnimationCurve();
        if (present) *present = false;
        return;
    }
    out = AnimationCurve::FromJson(*it, out);
    if (present) *present = true;
}

// An object of the same template named by its path.
inline void ReadObject(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r,
                       engine::GameObject*& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_string())
        if (auto* go = r.FindObject(it->get_ref<const std::string&>())) out = go;
}

// A component of type T named by the path of its object; `typeName` is its registered name.
template <class T>
T* ResolveComponent(const engine::ObjectResolver& r, const std::string& path, std::string_view typeName) {
    if (auto* c = dynamic_cast<T*>(r.FindComponent(path, typeName))) return c;
    if (auto* go = r.FindObject(path)) return go->GetComponent<T>();
    return nullptr;
}
template <class T>
void ReadComponent(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r, std::string_view typeName,
                   T*& out) {
    auto it = s.find(key);
    if (it != s.end() && it->is_string())
        if (T* c = ResolveComponent<T>(r, it->get<std::string>(), typeName)) out = c;
}
template <class T>
void ReadComponents(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r,
                    std::string_view typeName, std::vector<T*>& out) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_array()) return;
    out.clear();
    for (const auto& p : *it)
        if (p.is_string())
            if (T* c = ResolveComponent<T>(r, p.get<std::string>(), typeName)) out.push_back(c);
}

}  // namespace game::settings
