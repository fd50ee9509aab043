#pragma once
// Templates (prefabs): a JSON description of a tree of named objects that can be instantiated many
// times. File form:
//
//   {"root": {
//      "name": "SongUI",                  required, non-empty
//      "active": true,                    optional (default true)
//      "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],          optional placement
//      "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//               "anchoredPosition": [x, y], "sizeDelta": [w, h]},              makes a UI rectangle
//      "components": [{"type": "AudioSource", "settings": {...}}, ...],       by registered name
//      "children": [ ...objects of the same form... ]}}
//
// A setting that refers to another object of the template names it by its path below the root
// ("Panel/Button"; "" is the root itself); components find those objects, their components and
// other assets through the TemplateResolver handed to LoadSettings. Instantiating builds the whole
// tree inactive, gives every component its settings, then activates the root, so Awake and OnEnable
// run as the engine runs them for any new object, with every reference already bound.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

struct TemplateComponent {
    std::string type;
    nlohmann::json settings = nlohmann::json::object();
};

struct TemplateNode {
    std::string name;
    bool active = true;
    bool rect = false;
    Vector3 position{};
    Vector3 euler{};
    Vector3 scale{1, 1, 1};
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, anchoredPosition{}, sizeDelta{100, 100};
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

class Template {
public:
    // The root object's name: pools and instances know a template by it.
    std::string name;
    // The file it was read from, for error lines.
    std::string sourceName;
    TemplateNode root;
    int objectCount = 0;
    // Where asset references of its components are looked up (its package first, then built-ins).
    AssetLookup assets;

    // Checks the whole description; a malformed one is refused with an error line that names the file
    // and the object ("Template <file>: object \"<path>\": <problem>") and the result is null.
    static std::shared_ptr<Template> Parse(const nlohmann::json& doc, const std::string& sourceName,
                                           AssetLookup assets = {});
    static std::shared_ptr<Template> ParseText(std::string_view text, const std::string& sourceName,
                                               AssetLookup assets = {});

    // A new instance under `parent` (or at the top level of the active scene) with the template's own
    // local placement. Null, with an error line, when a component refuses its settings.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    // A new top-level instance placed at a world position and rotation (Euler angles, degrees).
    GameObject* Instantiate(Vector3 position, Vector3 eulerAngles) const;

private:
    GameObject* Build(Transform* parent, const Vector3* position, const Vector3* euler) const;
};

// What components see of the template while their settings are read.
class TemplateResolver : public ObjectResolver {
public:
    TemplateResolver(const Template& templ, GameObject* root) : templ_(templ), root_(root) {}
    GameObject* FindObject(std::string_view path) const override;
    Component* FindComponent(std::string_view path, std::string_view typeName) const override;
    // Another asset by name (an audio clip, a text, a texture); null when none is found.
    std::shared_ptr<Asset> FindAsset(const std::string& assetName) const;
    template <class T>
    std::shared_ptr<T> FindAsset(const std::string& assetName) const {
        auto a = FindAsset(assetName);
        return a ? a->As<T>() : nullptr;
    }
    const Template& templ() const { return templ_; }

private:
    const Template& templ_;
    GameObject* root_;
};

// Helpers for components reading their settings: the resolver as a TemplateResolver (null when the
// component is configured by other means).
inline const TemplateResolver* AsTemplateResolver(const ObjectResolver& r) {
    return dynamic_cast<const TemplateResolver*>(&r);
}

}  // namespace engine
