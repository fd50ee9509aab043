/*
 * Builds the object tree, keeps each object's cached activity in step with its parents, and
 * delivers the component hooks as objects wake, switch on or off and go. Every change of activity
 * runs through RefreshActive, which calls RefreshComponent for the components and then descends to
 * the children. Ownership sits in the parent's child list or the scene's root list, so moving or
 * removing an object means moving its unique_ptr. Hooks can change the tree while it is being
 * walked, which is why the walks here use handles or look things up again.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace engine {

GameObject::GameObject(std::string objectName, bool rect) {
    name = std::move(objectName);
    std::unique_ptr<Transform> t;
    if (rect) {
        auto r = std::make_unique<RectTransform>();
        rect_ = r.get();
        t = std::move(r);
    } else {
        t = std::make_unique<Transform>();
    }
    t->gameObject_ = this;
    // The transform counts as woken and enabled from the start, since RefreshComponent passes over
    // it.
    t->awoken_ = t->started_ = t->enabledCalled_ = true;
    transform_ = t.get();
    // The transform goes in first and so holds index 0; DestroyNow relies on that.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it hangs on.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::CreateIn(std::string name, Transform* parent, bool rect) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), rect));
    GameObject* raw = owned.get();
    if (parent) {
        raw->transform();  // placement starts local to the parent
        GameObject* p = parent->gameObject();
        p->children_.push_back(std::move(owned));
        raw->parent_ = p;
        raw->scene_ = p->scene_;
        // Takes over the parent's cached state, so an object made under an inactive parent starts
        // inactive. It has no components besides the transform yet, so no hooks are due.
        raw->activeInHierarchy_ = p->activeInHierarchy_;
    } else {
        Scene* scene = Scene::Active();
        raw->scene_ = scene;
        scene->roots_.push_back(std::move(owned));
    }
    return raw;
}

GameObject* GameObject::Create(std::string objectName, Transform* parent) {
    return CreateIn(std::move(objectName), parent, false);
}

GameObject* GameObject::CreateUI(std::string objectName, Transform* parent) {
    return CreateIn(std::move(objectName), parent, true);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// Walks one name per step: "Panel/Button" first picks the child "Panel", then looks for "Button"
// among its children. The first sibling with a matching name is taken and later ones of the same
// name are not tried. Inactive children are found too, and an empty path returns this object.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : current->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

// Brings one component in line with the current state. Awake needs only an active object, so a
// disabled component still wakes; OnEnable also needs the component itself to be enabled. Each
// flag is set before its hook runs, so a hook that leads back here does not trigger the same call
// twice.
void GameObject::RefreshComponent(Component* c) {
    if (c == transform_) return;
    bool effective = !c->destroying_ && c->enabled_ && activeInHierarchy();
    bool objectActive = activeInHierarchy();
    if (objectActive && !c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (effective && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    } else if (!effective && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    // Deactivating an object stops its components' routines; disabling a component alone does not.
    if (!objectActive)
        if (auto* e = Engine::Current()) e->StopRoutines(c);
}

// The parent's cached flag must be up to date before its children are visited. The walk stops
// where the result does not change: a child that was switched off itself stays inactive when its
// parent is activated, and its subtree is left alone.
void GameObject::RefreshActive() {
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Hooks may change the hierarchy; walk a snapshot of handles.
    std::vector<Ref<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) RefreshComponent(c);
    // Taken after the component hooks have run, so children they created are included and ones
    // they destroyed are not.
    std::vector<Ref<GameObject>> kids;
    for (auto& c : children_) kids.emplace_back(c.get());
    for (auto& k : kids)
        if (GameObject* child = k.get()) child->RefreshActive();
}

// The owner and the cached casts are set before anything can call into the component.
// StructureChanged makes the kept parent lookups search again. RefreshComponent comes last and may
// run Awake and OnEnable, so on an active object both have run by the time AddComponent returns.
void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    raw->drawable_ = dynamic_cast<Drawable*>(raw);
    raw->renderGroup_ = dynamic_cast<RenderGroup*>(raw);
    components_.push_back(std::move(component));
    StructureChanged();
    if (auto* e = Engine::Current()) e->RegisterComponent(raw);
    RefreshComponent(raw);
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    auto c = ComponentRegistry::Create(std::string(typeName));
    if (!c) {
        Log::Error("Unknown component type: " + std::string(typeName));
        return nullptr;
    }
    Component* raw = c.get();
    // Set before attaching, because attaching may already run the component's Awake.
    raw->typeName_ = std::string(typeName);
    AttachComponent(std::move(c));
    return raw;
}

// Called on a nested object, this moves the whole tree from its topmost parent. Nothing happens
// without an engine or when the root is already in the kept scene.
void GameObject::DontDestroyOnLoad() {
    GameObject* root = this;
    while (root->parent_) root = root->parent_;
    Engine* e = Engine::Current();
    if (!e || root->scene_ == e->dontDestroyScene()) return;
    Scene* from = root->scene_;
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& u) { return u.get() == root; });
    if (it == from->roots_.end()) return;
    // Ownership is taken out before the list entry is erased; erasing it first would delete the
    // tree.
    auto owned = std::move(*it);
    from->roots_.erase(it);
    e->dontDestroyScene()->roots_.push_back(std::move(owned));
    root->SetSceneRecursive(e->dontDestroyScene());
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

// The last hooks of a component that is going: OnDisable if it was enabled, OnDestroy if it woke, and
// its routines and delayed calls end with it.
void GameObject::RetireComponent(Component* c) {
    // Marked first so that a refresh triggered from OnDisable or OnDestroy cannot enable the
    // component again.
    c->destroying_ = true;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    if (auto* e = Engine::Current()) {
        e->StopRoutines(c);
        e->CancelInvokes(c, nullptr);
    }
}

void GameObject::DestroyComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& u) { return u.get() == c; });
    if (it == components_.end()) return;
    RetireComponent(c);
    // Find again: a hook may have added components.
    it = std::find_if(components_.begin(), components_.end(), [&](auto& u) { return u.get() == c; });
    if (it != components_.end()) components_.erase(it);
    StructureChanged();
}

void GameObject::DestroyNow() {
    if (!IsAlive()) return;
    destroying_ = true;
    StructureChanged();
    Ref<GameObject> self(this);
    // Children go first, deepest first.
    while (!children_.empty()) {
        GameObject* child = children_.back().get();
        child->DestroyNow();
        // A hook of the child may have destroyed this object as well, and then no member may be
        // touched.
        if (!self) return;
    }
    // Runs from the last component down to index 1, so the transform at index 0 gets no last
    // hooks: with four components it retires 3, 2 and 1.
    for (size_t i = components_.size(); i-- > 1;) {
        // A hook may have removed components, leaving this index past the end.
        if (i >= components_.size()) continue;
        RetireComponent(components_[i].get());
    }
    // Remove from the owner; this deletes the object.
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == this; });
    if (it != list.end()) {
        // The pointer is held until the list entry is gone, so the destructor runs at the end of
        // this block with the list already consistent. After that, this object no longer exists.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        list.erase(it);
    }
}

}  // namespace engine
