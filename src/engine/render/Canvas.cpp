/*
 * Fits a root canvas to the viewport and works out the scale and sorting order for its subtree.
 * Refresh takes the factor from scaleFactor and writes it into the rectangle's transform,
 * overwriting its anchors, pivot, size, position, scale and rotation. Nested canvases are not laid
 * out here; they ask the canvas above them for the scale, and for the order too unless they
 * override it.
 */
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/system/Device.h"

namespace engine {

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject()->parent();
    return !p || !p->GetComponentInParentKept<Canvas>();
}

float Canvas::scaleFactor() const {
    // Not being a root means that a parent and a canvas above it exist, so neither pointer needs a
    // check.
    if (!isRootCanvas()) {
        GameObject* p = gameObject()->parent();
        return p->GetComponentInParentKept<Canvas>()->scaleFactor();
    }
    if (renderMode == RenderMode::WorldSpace) return 1;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    // Blend in log space, as the usual canvas scaler does, so 0.5 means "halfway" for any aspect.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    // A 1440×1280 viewport against 720×1280 gives logs 1 and 0: match 0 scales by 2, match 1 by 1,
    // and match 0.5 by 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * Clamp01(matchWidthOrHeight));
}

void Canvas::Refresh() {
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float s = scaleFactor();
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    rt->anchorMin = {0.5f, 0.5f};
    rt->anchorMax = {0.5f, 0.5f};
    rt->pivot = {0.5f, 0.5f};
    // Dividing by the scale cancels the local scale set below: 1440×1280 at scale 2 becomes
    // 720×640 units, which again cover 1440×1280 pixels.
    rt->sizeDelta = {w / s, h / s};
    rt->anchoredPosition = {w * 0.5f, h * 0.5f};
    rt->SetLocalScale({s, s, 1});
    rt->SetLocalEulerAngles({0, 0, 0});
}

int Canvas::groupSortingOrder() const {
    if (!isRootCanvas() && !overrideSorting) {
        GameObject* p = gameObject()->parent();
        return p->GetComponentInParentKept<Canvas>()->groupSortingOrder();
    }
    // The large base lifts overlay canvases above the others for ordinary orders: order 3 becomes
    // 1048579. A nested canvas that overrides sorting uses its own render mode here.
    return renderMode == RenderMode::ScreenSpaceOverlay ? OVERLAY_ORDER_BASE + sortingOrder : sortingOrder;
}

void Canvas::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    if (s.contains("renderMode") && s["renderMode"].is_number_integer())
        renderMode = static_cast<RenderMode>(std::clamp(s["renderMode"].get<int>(), 0, 2));
    if (s.contains("sortingOrder") && s["sortingOrder"].is_number_integer()) sortingOrder = s["sortingOrder"].get<int>();
    if (s.contains("overrideSorting") && s["overrideSorting"].is_boolean()) overrideSorting = s["overrideSorting"].get<bool>();
    if (s.contains("referenceResolution") && s["referenceResolution"].is_array() && s["referenceResolution"].size() == 2)
        referenceResolution = {s["referenceResolution"][0].get<float>(), s["referenceResolution"][1].get<float>()};
    if (s.contains("matchWidthOrHeight") && s["matchWidthOrHeight"].is_number())
        matchWidthOrHeight = s["matchWidthOrHeight"].get<float>();
}

}  // namespace engine
