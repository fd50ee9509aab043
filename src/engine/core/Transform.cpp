#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Affine2D Transform::LocalMatrix() const {
    Vector3 p = localPosition();
    return Affine2D::TRS({p.x, p.y}, localEuler_.z, {localScale_.x, localScale_.y});
}

Affine2D Transform::localToWorld() const {
    Affine2D m = LocalMatrix();
    for (Transform* p = parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
    return m;
}

Vector3 Transform::position() const {
    Vector2 w = localToWorld().Apply({0, 0});
    float z = localPosition().z;
    for (Transform* p = parent(); p; p = p->parent()) z += p->localPosition().z;
    return {w.x, w.y, z};
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    Vector2 local = p ? p->InverseTransformPoint({world.x, world.y}) : Vector2{world.x, world.y};
    float z = world.z;
    for (Transform* q = p; q; q = q->parent()) z -= q->localPosition().z;
    SetLocalPosition({local.x, local.y, z});
}

float Transform::rotationZ() const {
    float r = localEuler_.z;
    for (Transform* p = parent(); p; p = p->parent()) r += p->localEuler_.z;
    return r;
}

void Transform::SetRotationZ(float degrees) {
    float parentRot = parent() ? parent()->rotationZ() : 0.0f;
    localEuler_.z = degrees - parentRot;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
        s.z *= p->localScale_.z;
    }
    return s;
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == self->parent_ && (target || self->scene_)) return;
    for (GameObject* g = target; g; g = g->parent_) {
        assert(g != self && "SetParent: an object cannot become its own descendant");
        if (g == self) return;
    }

    Vector3 worldPos = position();
    float worldRot = rotationZ();
    Vector3 worldScale = lossyScale();

    // Detach from wherever the object lives now.
    std::unique_ptr<GameObject> owned;
    auto takeFrom = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == self; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (self->parent_) takeFrom(self->parent_->children_);
    else if (self->scene_) takeFrom(self->scene_->roots_);
    if (!owned) return;

    if (target) {
        self->parent_ = target;
        target->children_.push_back(std::move(owned));
        self->SetSceneRecursive(target->scene_);
    } else {
        Scene* scene = self->scene_ ? self->scene_ : Scene::Active();
        self->parent_ = nullptr;
        scene->roots_.push_back(std::move(owned));
        self->SetSceneRecursive(scene);
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotationZ(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3{1, 1, 1};
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    self->RefreshActive();
}

int Transform::childCount() const { return gameObject()->childCount(); }

Transform* Transform::GetChild(int index) const {
    GameObject* c = gameObject()->GetChild(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = gameObject()->Find(path);
    return g ? &g->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
    GameObject* self = gameObject();
    const auto& list = self->parent_ ? self->parent_->children_ : self->scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == self) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* self = gameObject();
    auto& list = self->parent_ ? self->parent_->children_ : self->scene_->roots_;
    int from = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == index) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
    GameObject* self = gameObject();
    const auto& list = self->parent_ ? self->parent_->children_ : self->scene_->roots_;
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

// --- RectTransform ---------------------------------------------------------------------------------

Vector2 RectTransform::ParentSize() const {
    auto* p = dynamic_cast<RectTransform*>(parent());
    return p ? p->size() : Vector2{0, 0};
}

Vector2 RectTransform::ParentMin() const {
    auto* p = dynamic_cast<RectTransform*>(parent());
    if (!p) return {0, 0};
    Rect r = p->rect();
    return {r.x, r.y};
}

Rect RectTransform::rect() const {
    Vector2 ps = ParentSize();
    float w = (anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x;
    float h = (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector3 RectTransform::localPosition() const {
    if (!dynamic_cast<RectTransform*>(parent())) return {anchoredPosition.x, anchoredPosition.y, localPosition_.z};
    Vector2 ps = ParentSize();
    Vector2 pmin = ParentMin();
    Rect r = rect();
    // The pivot sits at the anchor box's corner plus the pivot's share of the anchor box, then moves
    // by the anchored position.
    float x = pmin.x + anchorMin.x * ps.x + (anchorMax.x - anchorMin.x) * ps.x * pivot.x + anchoredPosition.x;
    float y = pmin.y + anchorMin.y * ps.y + (anchorMax.y - anchorMin.y) * ps.y * pivot.y + anchoredPosition.y;
    (void)r;
    return {x, y, localPosition_.z};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    Vector3 current = localPosition();
    anchoredPosition = {anchoredPosition.x + (p.x - current.x), anchoredPosition.y + (p.y - current.y)};
    localPosition_.z = p.z;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float sz) {
    Vector2 ps = ParentSize();
    if (axis == 0) sizeDelta.x = sz - (anchorMax.x - anchorMin.x) * ps.x;
    else sizeDelta.y = sz - (anchorMax.y - anchorMin.y) * ps.y;
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    Rect r = rect();
    Affine2D m = localToWorld();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.height});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x + r.width, r.y});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    Vector2 local = InverseTransformPoint(world);
    return rect().Contains(local);
}

}  // namespace engine
