#pragma once
// Scene objects: a name, an active flag, a transform, components, and children in sibling order.
// A GameObject owns its components and its children; a scene owns its root objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class RectTransform;
class Scene;

class GameObject : public Object {
public:
    // Creates an object under `parent`, or as a root of the active scene when parent is null.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // The same with a RectTransform, for user-interface objects.
    static GameObject* CreateUI(std::string name, Transform* parent = nullptr);

    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    RectTransform* rectTransform() const { return rect_; }  // null for a plain transform

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    // A direct or indirect child by a slash-separated path of names ("Panel/Button").
    GameObject* Find(std::string_view path) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    Component* AddComponentByName(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Keeps a root object (and its children) alive across scene loads.
    void DontDestroyOnLoad();

    // A lookup up the parents that render code makes for every drawn object each frame (the nearest
    // canvas), kept until any object anywhere is re-parented or gains or loses a component.
    template <class T>
    T* GetComponentInParentKept() const {
        if (keptVersion_ != structureVersion_) {
            kept_ = GetComponentInParent<T>();
            keptVersion_ = structureVersion_;
        }
        return static_cast<T*>(kept_);
    }
    static void StructureChanged() { ++structureVersion_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class Object;

    GameObject(std::string name, bool rect);
    static GameObject* CreateIn(std::string name, Transform* parent, bool rect);
    void AttachComponent(std::unique_ptr<Component> component);
    // Recomputes the cached activity of this subtree and delivers OnEnable/OnDisable where it changed.
    void RefreshActive();
    void RefreshComponent(Component* c);
    void DestroyNow();
    void DestroyComponentNow(Component* c);
    static void RetireComponent(Component* c);
    void SetSceneRecursive(Scene* scene);

    Transform* transform_ = nullptr;
    RectTransform* rect_ = nullptr;  // transform_ when it is a rectangle (fixed at creation)
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    // Only one type may use the kept lookup (the render code's canvas).
    mutable Component* kept_ = nullptr;
    mutable uint64_t keptVersion_ = 0;
    static inline uint64_t structureVersion_ = 1;
};

}  // namespace engine
