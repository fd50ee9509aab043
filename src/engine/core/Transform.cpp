/*
 * Works out where objects sit and edits the hierarchy that GameObject stores. Layout lookups go
 * through Resolve() and Recheck(), which first bring the parent up to date and then reuse or
 * rebuild the cached result, so setters just write fields and nothing has to be invalidated.
 * Stamps from one shared counter carry a change down the tree. Reparenting and sibling moves shift
 * the owning pointers between child lists and scene root lists.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Shared by all objects, so two results never carry the same stamp; counting from 1 leaves 0 to
// mean never worked out.
uint64_t g_layoutStamp = 0;
uint64_t g_fixedScopes = 0;  // scopes opened so far

// Bit for bit, so a NaN input still counts as unchanged and -0/+0 merely recompute. Compared in 64-bit
// words with a fixed count rather than by a call to memcmp: this runs for every object every frame.
template <size_t Size>
bool SameBits(const void* a, const void* b) {
    static_assert(Size % 4 == 0, "compared in whole 32-bit words");
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + 8 <= Size; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, pa + i, 8);
        std::memcpy(&y, pb + i, 8);
        diff |= x ^ y;
    }
    // With a Size of 76 the loop stops at i = 72 and this compares the last 4 bytes. The copies
    // through memcpy avoid any alignment demand on the inputs.
    if constexpr (Size % 8 != 0) {
        uint32_t x, y;
        std::memcpy(&x, pa + i, 4);
        std::memcpy(&y, pb + i, 4);
        diff |= x ^ y;
    }
    return diff == 0;
}
}  // namespace

Transform::FixedLayoutScope::FixedLayoutScope() {
    assert(s_fixedScope == 0 && "fixed-layout scopes do not nest");
    // A fresh number per scope makes marks left by earlier scopes stale without visiting the
    // objects: one checked in scope 1 is checked again in scope 2.
    s_fixedScope = ++g_fixedScopes;
}

// Back at 0, Resolve() goes through Recheck() on every lookup, so field writes are noticed again.
Transform::FixedLayoutScope::~FixedLayoutScope() { s_fixedScope = 0; }

Transform::LayoutInputs Transform::Inputs() const {
    // Zeroed first, so the rectangle fields of a plain Transform compare equal from one call to
    // the next.
    LayoutInputs in{};
    in.position = localPosition_;
    in.euler = localEuler_;
    in.scale = localScale_;
    if (isRect_) {
        auto* rt = static_cast<const RectTransform*>(this);
        in.anchorMin = rt->anchorMin;
        in.anchorMax = rt->anchorMax;
        in.pivot = rt->pivot;
        in.anchoredPosition = rt->anchoredPosition;
        in.sizeDelta = rt->sizeDelta;
    }
    return in;
}

const Transform::Layout& Transform::Recheck() const {
    const Transform* p = parent();
    // Resolving the parent first recurses up to the root, so the stamp compared below already
    // reflects a change in any ancestor.
    const Layout* pl = p ? &p->Resolve() : nullptr;
    uint64_t parentStamp = pl ? pl->stamp : 0;
    LayoutInputs in = Inputs();
    // The parent pointer is compared as well as its stamp, so a move to another parent forces a
    // rebuild. A root has a null parent and parent stamp 0.
    if (layout_.stamp != 0 && layout_.parent == p && layout_.parentStamp == parentStamp &&
        SameBits<sizeof(LayoutInputs)>(&layout_.inputs, &in)) {
        // Outside a scope this stores 0, which Resolve() does not accept as checked.
        layout_.checkedIn = s_fixedScope;
        return layout_;
    }
    layout_.parent = p;
    layout_.parentStamp = parentStamp;
    layout_.inputs = in;
    if (!isRect_) {
        layout_.local = localPosition_;
    } else {
        bool rectParent = p && p->isRect_;
        // Without a rectangle as parent the anchors span nothing, so the size is sizeDelta alone.
        Vector2 ps = rectParent ? Vector2{pl->rect.width, pl->rect.height} : Vector2{0, 0};
        // Parent width 200, anchors 0.25 to 0.75 and sizeDelta 20 give 0.5 * 200 + 20 = 120; with
        // pivot 0.5 the rectangle then starts at x = -60.
        float w = (in.anchorMax.x - in.anchorMin.x) * ps.x + in.sizeDelta.x;
        float h = (in.anchorMax.y - in.anchorMin.y) * ps.y + in.sizeDelta.y;
        layout_.rect = {-in.pivot.x * w, -in.pivot.y * h, w, h};
        if (!rectParent) {
            layout_.local = {in.anchoredPosition.x, in.anchoredPosition.y, localPosition_.z};
        } else {
            // The pivot sits at the anchor box's corner plus the pivot's share of the anchor box, then
            // moves by the anchored position.
            Vector2 pmin{pl->rect.x, pl->rect.y};
            // With the same numbers, a parent whose left edge is at -100 and an anchored position
            // of 10: -100 + 50 + 50 + 10 = 10.
            float x = pmin.x + in.anchorMin.x * ps.x + (in.anchorMax.x - in.anchorMin.x) * ps.x * in.pivot.x + in.anchoredPosition.x;
            float y = pmin.y + in.anchorMin.y * ps.y + (in.anchorMax.y - in.anchorMin.y) * ps.y * in.pivot.y + in.anchoredPosition.y;
            layout_.local = {x, y, localPosition_.z};
        }
    }
    // Uses the local position just computed, because a rectangle's localPosition() would come back
    // through Resolve().
    Affine2D local = Affine2D::TRS({layout_.local.x, layout_.local.y}, localEuler_.z, {localScale_.x, localScale_.y});
    layout_.world = pl ? pl->world * local : local;
    // The new stamp no longer matches what the children recorded, so they rebuild at their next
    // lookup.
    layout_.stamp = ++g_layoutStamp;
    layout_.checkedIn = s_fixedScope;
    return layout_;
}

Affine2D Transform::LocalMatrix() const {
    Vector3 p = localPosition();
    return Affine2D::TRS({p.x, p.y}, localEuler_.z, {localScale_.x, localScale_.y});
}

Affine2D Transform::localToWorld() const { return Resolve().world; }

Vector3 Transform::position() const {
    Vector2 w = localToWorld().Apply({0, 0});
    float z = localPosition().z;
    // The matrix covers x and y only, so depth is summed up the chain, untouched by scale or
    // rotation.
    for (Transform* p = parent(); p; p = p->parent()) z += p->localPosition().z;
    return {w.x, w.y, z};
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    // Reverses position(): x and y go through the parent's inverse matrix, and z loses the
    // ancestors' depths. World z 5 under a parent at depth 2 gives local z 3.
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
    // World angles are plain sums, so 90 degrees under a parent at 30 stores 60.
    float parentRot = parent() ? parent()->rotationZ() : 0.0f;
    localEuler_.z = degrees - parentRot;
}

Vector3 Transform::lossyScale() const {
    // Multiplied axis by axis, ignoring any rotation between levels.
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
    // Walking up from the target finds self if the target lies beneath it. Where asserts are
    // disabled, such a call leaves the hierarchy unchanged.
    for (GameObject* g = target; g; g = g->parent_) {
        assert(g != self && "SetParent: an object cannot become its own descendant");
        if (g == self) return;
    }

    // Read before detaching, since these values depend on the old chain of parents.
    Vector3 worldPos = position();
    float worldRot = rotationZ();
    Vector3 worldScale = lossyScale();

    // Detach from wherever the object lives now.
    std::unique_ptr<GameObject> owned;
    auto takeFrom = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == self; });
        if (it != list.end()) {
            // Ownership moves out before the slot is erased; erasing a filled slot would destroy
            // the object.
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (self->parent_) takeFrom(self->parent_->children_);
    else if (self->scene_) takeFrom(self->scene_->roots_);
    // An object with neither parent nor scene is in no list, so there is nothing to move.
    if (!owned) return;
    GameObject::StructureChanged();

    if (target) {
        self->parent_ = target;
        target->children_.push_back(std::move(owned));
        self->SetSceneRecursive(target->scene_);
    } else {
        // A child taken from a parent that belongs to no scene goes to the active one.
        Scene* scene = self->scene_ ? self->scene_ : Scene::Active();
        self->parent_ = nullptr;
        scene->roots_.push_back(std::move(owned));
        self->SetSceneRecursive(scene);
    }

    // The new parent must be linked by now, because the setters convert through it. World scale 2
    // under a parent scale of 4 becomes 0.5; on an axis where the parent's scale is 0, the world
    // value is stored undivided.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotationZ(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3{1, 1, 1};
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    // Runs last, when the links and placement are final.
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
    // In a list of four, -3 becomes 0 and 9 becomes 3.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == index) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index counts positions after the removal: moving A from 0 to 2 in A B C D gives B C A D.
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
    // The walk starts at the object itself, so it counts as its own child.
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

// --- RectTransform ---------------------------------------------------------------------------------

Vector2 RectTransform::ParentSize() const {
    Transform* p = parent();
    return p && p->isRect() ? static_cast<RectTransform*>(p)->size() : Vector2{0, 0};
}

Rect RectTransform::rect() const { return Resolve().rect; }

Vector3 RectTransform::localPosition() const { return Resolve().local; }

void RectTransform::SetLocalPosition(Vector3 p) {
    Vector3 current = localPosition();
    // Local position follows anchoredPosition one for one, so adding the difference is enough and
    // the anchors stay put: going from local x 10 to 25 turns an anchored x of 3 into 18. Depth
    // has no anchor and is set directly.
    anchoredPosition = {anchoredPosition.x + (p.x - current.x), anchoredPosition.y + (p.y - current.y)};
    localPosition_.z = p.z;
}

void RectTransform::Stretch() {
    // Full anchors with no sizeDelta give exactly the parent's size; the pivot is kept and does
    // not change the area covered.
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float sz) {
    Vector2 ps = ParentSize();
    // Solves the width formula in Recheck() for sizeDelta: with a parent 200 wide and anchors 0 to
    // 1, a size of 150 needs -50. An axis other than 0 means height.
    if (axis == 0) sizeDelta.x = sz - (anchorMax.x - anchorMin.x) * ps.x;
    else sizeDelta.y = sz - (anchorMax.y - anchorMin.y) * ps.y;
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    const Layout& l = Resolve();
    Rect r = l.rect;
    const Affine2D& m = l.world;
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.height});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x + r.width, r.y});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    // Testing in the object's own space accounts for its rotation and scale.
    Vector2 local = InverseTransformPoint(world);
    return rect().Contains(local);
}

}  // namespace engine
