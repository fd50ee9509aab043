#pragma once
// Components: behaviour attached to a GameObject, with the usual lifecycle hooks. The engine calls
// Awake once (when the object is first active), OnEnable/OnDisable as the component's effective
// activity changes, Start before its first Update, Update/LateUpdate every frame while active, and
// OnDestroy once when it goes away.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class RectTransform;

// Resolves references inside a template while it is being instantiated (see assets/Template).
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    virtual GameObject* FindObject(std::string_view path) const = 0;
    virtual class Component* FindComponent(std::string_view path, std::string_view typeName) const = 0;
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    RectTransform* rectTransform() const;

    // Behaviours can be switched off without deactivating their object.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Routines run on this component's schedule and stop when it is destroyed or its object inactive.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Calls `fn` after `delaySeconds` of game time, on the main thread; cancelled with the component.
    void Invoke(std::function<void()> fn, float delaySeconds, std::string tag = {});
    void CancelInvoke();
    void CancelInvoke(const std::string& tag);
    bool IsInvoking() const;

    // Settings from a template (component type settings, references by path inside the template).
    virtual void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) {}

    // The registered type name (set by the registry; empty for components created directly).
    const std::string& typeName() const { return typeName_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Application events, delivered to every active component.
    virtual void OnApplicationFocus(bool focus) {}
    virtual void OnApplicationPause(bool pause) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class ComponentRegistry;

    GameObject* gameObject_ = nullptr;
    // The engine's schedule entry (null when created without a running engine).
    class Engine* engine_ = nullptr;
    size_t engineIndex_ = 0;
    // Looked up once when attached, so the render pass needs no casts per frame.
    class Drawable* drawable_ = nullptr;
    class RenderGroup* renderGroup_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    std::string typeName_;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
// Inline: the engine asks it of every component several times a frame.
inline RectTransform* Component::rectTransform() const { return gameObject_->rectTransform(); }
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && !destroying_ && gameObject_->activeInHierarchy();
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine
