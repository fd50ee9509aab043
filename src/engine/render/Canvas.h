#pragma once
// The root of a user-interface tree. A root canvas lays its rectangle over the whole viewport: the
// reference resolution (720×1280) scaled to the screen by width, height or a mix (`matchWidthOrHeight`,
// 0 = width), so children are laid out in reference units and land in viewport pixels. Its sorting
// order places its whole subtree among other canvases; screen-space canvases draw over world objects.
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component, public RenderGroup {
public:
    static constexpr int OVERLAY_ORDER_BASE = 1 << 20;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // A nested canvas keeps its parent's order unless it overrides it.
    bool overrideSorting = false;
    Vector2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0;

    bool isRootCanvas() const;
    // Viewport pixels per reference unit.
    float scaleFactor() const;
    // Lays the rectangle over the viewport again (the engine does it every frame; call it after a
    // resize when a layout is needed at once).
    void Refresh();

    int groupSortingOrder() const override;
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

protected:
    void Awake() override { Refresh(); }
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
};

}  // namespace engine
