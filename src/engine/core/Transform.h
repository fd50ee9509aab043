#pragma once
// Placement of a GameObject: local position, rotation (degrees about z, the only axis a 2D portrait game
// turns about; x and y are kept for completeness) and scale, relative to the parent. The hierarchy itself
// lives in GameObject; Transform offers the familiar view of it.
#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    ~Transform() override = default;

    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 e) { localEuler_ = e; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    // World placement.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    float rotationZ() const;  // world angle about z, degrees
    void SetRotationZ(float degrees);
    Vector3 lossyScale() const;
    Affine2D localToWorld() const;
    Affine2D worldToLocal() const { return localToWorld().Inverse(); }
    Vector2 TransformPoint(Vector2 local) const { return localToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return worldToLocal().Apply(world); }

    // Hierarchy.
    Transform* parent() const;
    // Moves this object under `parent` (null: a root of its scene). With worldPositionStays the world
    // placement is kept by adjusting the local one; otherwise the local values stay as they are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    bool isRect() const { return isRect_; }

    // While a scope lives, layout is taken as fixed: each object's cached layout is checked against
    // its inputs once and then trusted for the rest of the scope. The render pass opens one, because
    // drawing reads every object's layout, often several times, and writes none. Scopes do not nest.
    class FixedLayoutScope {
    public:
        FixedLayoutScope();
        ~FixedLayoutScope();
        FixedLayoutScope(const FixedLayoutScope&) = delete;
        FixedLayoutScope& operator=(const FixedLayoutScope&) = delete;
    };

protected:
    Affine2D LocalMatrix() const;

    // Layout is worked out once per change and kept. The layout fields are plain members that game code
    // writes directly (`rt->anchoredPosition.y += dy`), so a change cannot be announced; instead each
    // object keeps the inputs its result came from and its parent's stamp, and a lookup walks up
    // comparing them: a few float comparisons per level instead of the whole chain recomputed per
    // level per corner. A changed object gets a new stamp, which makes everything under it recompute.
    struct LayoutInputs {
        Vector3 position, euler, scale;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    struct Layout {
        const Transform* parent = nullptr;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0;  // 0: never worked out
        uint64_t checkedIn = 0;  // the fixed-layout scope it was last checked in (0: none)
        LayoutInputs inputs{};
        Vector3 local{};     // local position (a rectangle's follows from its anchors)
        Rect rect{};         // a rectangle's own rectangle, pivot at the origin
        Affine2D world{};    // local to world
    };
    // Inline for the common case inside a fixed-layout scope: checked already.
    const Layout& Resolve() const {
        return s_fixedScope != 0 && layout_.checkedIn == s_fixedScope ? layout_ : Recheck();
    }
    const Layout& Recheck() const;
    LayoutInputs Inputs() const;

    Vector3 localPosition_{};
    Vector3 localEuler_{};
    Vector3 localScale_{1, 1, 1};
    bool isRect_ = false;

private:
    mutable Layout layout_;
    static inline uint64_t s_fixedScope = 0;  // the open fixed-layout scope, 0 when none is
};

// The placement of a user-interface rectangle inside its parent's rectangle.
class RectTransform : public Transform {
public:
    RectTransform() { isRect_ = true; }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};

    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 p) override;

    // The rectangle in this object's own space (its pivot at the origin).
    Rect rect() const;
    Vector2 size() const { Rect r = rect(); return {r.width, r.height}; }
    // Stretches to fill the parent completely.
    void Stretch();
    void SetSizeWithCurrentAnchors(int axis, float size);
    // The four corners in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector2 out[4]) const;
    // True when the world point lies inside the rectangle.
    bool ContainsWorldPoint(Vector2 world) const;

private:
    Vector2 ParentSize() const;
};

}  // namespace engine
