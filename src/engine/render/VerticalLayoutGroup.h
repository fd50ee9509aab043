#pragma once
// Stacks the active children of its rectangle from the top down: padding, spacing, an alignment of the
// stack inside the rectangle, optional control of the children's widths (stretch to the inner width)
// and heights (share out the spare height). It lays out every frame after Update and on demand.
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/render/Text.h"

namespace engine {

class VerticalLayoutGroup : public Component {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = false;

    // Places the children now.
    void SetLayout();
    // The height the stack needs (padding included).
    float preferredHeight() const;

    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

protected:
    void OnEnable() override { SetLayout(); }
    void Start() override { SetLayout(); }
    void LateUpdate() override { SetLayout(); }
};

}  // namespace engine
