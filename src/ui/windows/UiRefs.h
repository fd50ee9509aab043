/*
 * Fills window fields from template JSON by looking up the paths it holds. A single reference
 * keeps its old value when the key or the part cannot be found, while a list is replaced as soon
 * as its key holds an array. Game objects are looked up directly, other types as components
 * through settings::ResolveComponent.
 */
#pragma once
// Window classes name their parts in the template by path ("Panel/StartBtn"); these read them into
// weak references, so a part that is destroyed reads as empty instead of dangling.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRef.h"
#include "ui/windows/UiSettings.h"

namespace game::refs {

template <class T>
void Read(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r, engine::Ref<T>& out) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_string()) return;
    const std::string& path = it->get_ref<const std::string&>();
    if constexpr (std::is_same_v<T, engine::GameObject>) {
        if (auto* go = r.FindObject(path)) out = engine::Ref<T>(go);
    } else {
        if (T* c = settings::ResolveComponent<T>(r, path, "")) out = engine::Ref<T>(c);
    }
}

template <class T>
void ReadList(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r,
              std::vector<engine::Ref<T>>& out) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_array()) return;
    // From here the old entries are gone, so an empty array gives an empty list. Paths that
    // resolve to nothing are left out and later parts move up: if the second of three is missing,
    // the third lands at index 1.
    out.clear();
    for (const auto& p : *it) {
        if (!p.is_string()) continue;
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            if (auto* go = r.FindObject(p.get<std::string>())) out.emplace_back(go);
        } else {
            if (T* c = settings::ResolveComponent<T>(r, p.get<std::string>(), "")) out.emplace_back(c);
        }
    }
}

inline void ReadSprites(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r,
                        std::vector<std::shared_ptr<engine::Sprite>>& out) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_array()) return;
    out.clear();
    // Unlike ReadList, every entry adds an element, so a sprite's index matches its place in the
    // JSON array.
    for (const auto& p : *it) out.push_back(engine::ResolveSprite(p, r));
}

// Shows or hides an optional part.
inline void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.get()) g->SetActive(on);
}
template <class T>
void SetActive(const engine::Ref<T>& c, bool on) {
    // Switches the whole object that carries the component, not the component alone.
    if (auto* p = c.get()) p->gameObject()->SetActive(on);
}

}  // namespace game::refs
