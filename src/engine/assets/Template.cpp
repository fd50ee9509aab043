/*
 * Reads a JSON object tree into a checked Template and builds game objects from it on request.
 * ParseNode checks the structure and throws TemplateError at the first problem, which Parse turns
 * into one log line and a null result. Build then works in two passes: BuildNode creates the whole
 * tree with its components, and after that the components load their settings through a
 * TemplateResolver that can already reach the other objects. The root stays inactive until the
 * last step, and a failure while settings load destroys it.
 */
#include "engine/assets/Template.h"

#include <stdexcept>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {

using nlohmann::json;

// Thrown while parsing; turned into the one error line of the refusal.
struct TemplateError : std::runtime_error {
    // An error found before a node's name is known carries the parent's path, which is empty for
    // the root.
    TemplateError(std::string objectPath, const std::string& what)
        : std::runtime_error(what), path(std::move(objectPath)) {}
    std::string path;
};

std::string ChildPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

float Number(const json& v, const std::string& path, const char* field) {
    if (!v.is_number()) throw TemplateError(path, std::string("\"") + field + "\" must hold numbers");
    return v.get<float>();
}

Vector2 ReadVector2(const json& obj, const char* field, Vector2 fallback, const std::string& path) {
    auto it = obj.find(field);
    // An absent field keeps the fallback, but a present one must be well formed: null or a wrong
    // length is refused.
    if (it == obj.end()) return fallback;
    if (!it->is_array() || it->size() != 2) throw TemplateError(path, std::string("\"") + field + "\" must be [x, y]");
    return {Number((*it)[0], path, field), Number((*it)[1], path, field)};
}

Vector3 ReadVector3(const json& obj, const char* field, Vector3 fallback, const std::string& path) {
    auto it = obj.find(field);
    if (it == obj.end()) return fallback;
    if (!it->is_array() || (it->size() != 2 && it->size() != 3))
        throw TemplateError(path, std::string("\"") + field + "\" must be [x, y, z]");
    // Two numbers are enough: [2, 3] with a fallback z of 1 gives (2, 3, 1).
    float z = it->size() == 3 ? Number((*it)[2], path, field) : fallback.z;
    return {Number((*it)[0], path, field), Number((*it)[1], path, field), z};
}

// Deeper trees are refused: no window or effect comes near it, and building recurses per level.
constexpr int MAX_TEMPLATE_DEPTH = 64;

// Fills `node` and returns the number of objects in its subtree, itself included: a root with one
// leaf and one child that has a leaf of its own counts 1 + 1 + 2 = 4. Build reserves its list by
// this number.
int ParseNode(const json& j, TemplateNode& node, const std::string& parentPath, int depth) {
    if (!j.is_object()) throw TemplateError(parentPath, "an object must be a JSON object");
    // The root is at depth 0, so a node at depth 64 is still accepted and its child at 65 is
    // refused.
    if (depth > MAX_TEMPLATE_DEPTH)
        throw TemplateError(parentPath, "objects are nested more than " + std::to_string(MAX_TEMPLATE_DEPTH) + " deep");
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
        throw TemplateError(parentPath, "an object needs a non-empty \"name\"");
    node.name = nameIt->get<std::string>();
    // The slash separates names in object paths, so a name holding one would make them ambiguous.
    if (node.name.find('/') != std::string::npos) throw TemplateError(parentPath, "a name must not contain '/'");
    const std::string path = ChildPath(parentPath, node.name);

    if (auto a = j.find("active"); a != j.end()) {
        if (!a->is_boolean()) throw TemplateError(path, "\"active\" must be true or false");
        node.active = a->get<bool>();
    }
    // Position is read for each node, but BuildNode applies it only to an object without a
    // rectTransform; euler and scale apply to both kinds.
    node.position = ReadVector3(j, "position", node.position, path);
    node.euler = ReadVector3(j, "euler", node.euler, path);
    node.scale = ReadVector3(j, "scale", node.scale, path);
    if (auto r = j.find("rect"); r != j.end()) {
        if (!r->is_object()) throw TemplateError(path, "\"rect\" must be an object");
        node.rect = true;
        node.anchorMin = ReadVector2(*r, "anchorMin", node.anchorMin, path);
        node.anchorMax = ReadVector2(*r, "anchorMax", node.anchorMax, path);
        node.pivot = ReadVector2(*r, "pivot", node.pivot, path);
        node.anchoredPosition = ReadVector2(*r, "anchoredPosition", node.anchoredPosition, path);
        node.sizeDelta = ReadVector2(*r, "sizeDelta", node.sizeDelta, path);
    }
    if (auto c = j.find("components"); c != j.end()) {
        if (!c->is_array()) throw TemplateError(path, "\"components\" must be an array");
        for (const auto& cj : *c) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                throw TemplateError(path, "a component needs a \"type\"");
            TemplateComponent comp;
            comp.type = cj["type"].get<std::string>();
            // Component types must be registered before a template that names them is parsed.
            if (!ComponentRegistry::Has(comp.type))
                throw TemplateError(path, "unknown component type \"" + comp.type + "\"");
            if (auto s = cj.find("settings"); s != cj.end()) {
                if (!s->is_object()) throw TemplateError(path, "settings of " + comp.type + " must be an object");
                // Only the outer shape is checked here; the component judges the contents in
                // LoadSettings, at each Build.
                comp.settings = *s;
            }
            node.components.push_back(std::move(comp));
        }
    }
    int count = 1;
    if (auto ch = j.find("children"); ch != j.end()) {
        if (!ch->is_array()) throw TemplateError(path, "\"children\" must be an array");
        for (const auto& cj : *ch) {
            TemplateNode child;
            count += ParseNode(cj, child, path, depth + 1);
            for (const auto& sibling : node.children)
                if (sibling.name == child.name)
                    throw TemplateError(ChildPath(path, child.name), "two children share this name");
            node.children.push_back(std::move(child));
        }
    }
    return count;
}

void RefuseLine(const std::string& source, const std::string& path, const std::string& what) {
    Log::Error("Template " + source + ": object \"" + path + "\": " + what);
}

// Builds the objects and components of one node (no settings yet).
struct Built {
    // These pointers refer to the new objects and into the Template's own nodes, so an entry is
    // meant only for the Build call that made it.
    GameObject* go;
    const TemplateNode* node;
    std::string path;
    std::vector<std::pair<Component*, const TemplateComponent*>> components;
};

// Adds a node before its children, so out.front() is the root and parents load their settings
// ahead of their descendants.
void BuildNode(const TemplateNode& node, Transform* parent, const std::string& parentPath, std::vector<Built>& out) {
    GameObject* go = node.rect ? GameObject::CreateUI(node.name, parent) : GameObject::Create(node.name, parent);
    if (!parent) go->SetActive(false);  // the root stays inactive until every setting is in place
    else go->SetActive(node.active);
    Transform& t = go->transform();
    if (auto* rt = go->rectTransform()) {
        rt->anchorMin = node.anchorMin;
        rt->anchorMax = node.anchorMax;
        rt->pivot = node.pivot;
        rt->anchoredPosition = node.anchoredPosition;
        rt->sizeDelta = node.sizeDelta;
    } else {
        t.SetLocalPosition(node.position);
    }
    t.SetLocalEulerAngles(node.euler);
    t.SetLocalScale(node.scale);
    Built b{go, &node, ChildPath(parentPath, node.name), {}};
    for (const auto& comp : node.components) b.components.emplace_back(go->AddComponentByName(comp.type), &comp);
    out.push_back(std::move(b));
    // A copy, because the recursion appends to `out` and a reference into its last element would
    // dangle if the vector grew.
    const std::string path = out.back().path;
    for (const auto& child : node.children) BuildNode(child, &go->transform(), path, out);
}

}  // namespace

std::shared_ptr<Template> Template::Parse(const json& doc, const std::string& sourceName, AssetLookup assets) {
    try {
        if (!doc.is_object() || !doc.contains("root")) throw TemplateError("", "the file has no \"root\" object");
        auto t = std::make_shared<Template>();
        t->sourceName = sourceName;
        t->objectCount = ParseNode(doc["root"], t->root, "", 0);
        t->name = t->root.name;
        // The lookup is stored, not called: assets are looked up while Build loads settings, so a
        // missing clip does not fail the parse.
        t->assets = std::move(assets);
        return t;
    } catch (const TemplateError& e) {
        RefuseLine(sourceName, e.path, e.what());
    } catch (const json::exception& e) {
        // Errors from the JSON library do not say which object they concern, so the path is left
        // empty.
        RefuseLine(sourceName, "", e.what());
    }
    return nullptr;
}

std::shared_ptr<Template> Template::ParseText(std::string_view text, const std::string& sourceName, AssetLookup assets) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        RefuseLine(sourceName, "", "not JSON");
        return nullptr;
    }
    return Parse(doc, sourceName, std::move(assets));
}

GameObject* Template::Build(Transform* parent, const Vector3* position, const Vector3* euler) const {
    std::vector<Built> built;
    built.reserve(static_cast<size_t>(objectCount));
    // The root is made at the top level first, so it stays inactive (with no hooks) while it is built,
    // and is moved under the parent just before it wakes.
    BuildNode(root, nullptr, "", built);
    GameObject* rootObject = built.front().go;
    TemplateResolver resolver(*this, rootObject);
    for (auto& b : built) {
        // All objects and components exist by now, so settings may refer to ones later in the
        // tree, though those have not loaded their own settings yet.
        for (auto& [component, declared] : b.components) {
            if (!component) continue;
            try {
                component->LoadSettings(declared->settings, resolver);
            } catch (const std::exception& e) {
                // A standard exception from one component gives up the whole instance, and the
                // caller gets null.
                RefuseLine(sourceName, b.path, declared->type + " settings: " + e.what());
                Object::DestroyImmediate(rootObject);
                return nullptr;
            }
        }
    }
    Transform& t = rootObject->transform();
    if (parent) t.SetParent(parent, false);
    if (position) t.SetPosition(*position);
    if (euler) {
        // x and y are written with the present z kept, then z goes through SetRotationZ: for (10,
        // 20, 30) over a z of 5, the first call gets (10, 20, 5) and the second 30.
        t.SetLocalEulerAngles({euler->x, euler->y, t.localEulerAngles().z});
        t.SetRotationZ(euler->z);
    }
    // Comes after settings, parent and placement, so whatever runs on activation finds them in
    // place. A root declared inactive stays inactive.
    rootObject->SetActive(root.active);
    return rootObject;
}

GameObject* Template::Instantiate(Transform* parent) const { return Build(parent, nullptr, nullptr); }

// Both pointers are set, so the root's position and angles from the file are replaced even when
// the arguments are zero.
GameObject* Template::Instantiate(Vector3 position, Vector3 eulerAngles) const {
    return Build(nullptr, &position, &eulerAngles);
}

GameObject* TemplateResolver::FindObject(std::string_view path) const {
    if (!root_) return nullptr;
    // Paths start at the template's root: an empty path and "." mean the root itself, and others
    // go to its Find.
    if (path.empty() || path == ".") return root_;
    return root_->Find(path);
}

Component* TemplateResolver::FindComponent(std::string_view path, std::string_view typeName) const {
    GameObject* go = FindObject(path);
    if (!go) return nullptr;
    // Either form of the type name matches, and the first match in the object's component order
    // wins.
    for (auto& c : go->components()) {
        if (c->typeName() == typeName || ShortTypeName(typeid(*c)) == typeName) return c.get();
    }
    return nullptr;
}

std::shared_ptr<Asset> TemplateResolver::FindAsset(const std::string& assetName) const {
    // A template parsed without a lookup gives null for every asset name.
    if (templ_.assets) return templ_.assets(assetName);
    return nullptr;
}

}  // namespace engine
