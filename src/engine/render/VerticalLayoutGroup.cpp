/*
 * Computes a vertical stack and writes the resulting anchors, sizes and positions into the
 * children's rectangles. SetLayout first gathers the children and their heights, then shares out
 * or aligns the spare height, and finally walks down from the top edge placing one child after
 * another. preferredHeight uses the same choice of children but changes nothing. Positions are
 * worked out in the group's space and then expressed from its top-left corner.
 */
#include "engine/render/VerticalLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// Keeps the child order, which becomes the order of the stack. Inactive children and those without
// a RectTransform take no room and no spacing. The pointers are not owned and are used only within
// one call.
std::vector<RectTransform*> LaidOutChildren(const GameObject& go) {
    std::vector<RectTransform*> out;
    for (auto& child : go.children())
        if (child->activeSelf())
            if (RectTransform* rt = child->rectTransform()) out.push_back(rt);
    return out;
}
}  // namespace

// Spacing counts only between children: three of height 20 with spacing 5 and padding 10 above and
// below need 90. With no children the result is just the padding.
float VerticalLayoutGroup::preferredHeight() const {
    auto children = LaidOutChildren(*gameObject());
    float h = paddingTop + paddingBottom;
    for (size_t i = 0; i < children.size(); ++i) h += children[i]->size().y + (i > 0 ? spacing : 0);
    return h;
}

void VerticalLayoutGroup::SetLayout() {
    RectTransform* self = rectTransform();
    if (!self) return;
    auto children = LaidOutChildren(*gameObject());
    // Must come before the spacing sum: size() - 1 is unsigned and would wrap to a huge number for
    // an empty list.
    if (children.empty()) return;
    Rect r = self->rect();
    float innerW = r.width - paddingLeft - paddingRight;
    float innerH = r.height - paddingTop - paddingBottom;

    std::vector<float> heights;
    float total = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* c : children) {
        heights.push_back(c->size().y);
        total += heights.back();
    }
    float spare = innerH - total;
    // Growing needs both height flags and room to spare. With an inner height of 100, spacing 10
    // and children of 20 and 30, the total is 60, so each gets 20 more and they become 40 and 50.
    if (spare > 0 && childControlHeight && childForceExpandHeight) {
        for (float& h : heights) h += spare / static_cast<float>(children.size());
        total = innerH;
        spare = 0;
    }
    // TextAnchor runs row by row in threes, so the remainder is the column and the quotient the
    // row: LowerCenter is 7, giving column 1 and row 2.
    const int col = static_cast<int>(childAlignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(childAlignment) / 3;  // 0 upper, 1 middle, 2 lower
    float y = r.y + r.height - paddingTop;  // top edge of the next child, in the group's space
    // Moves the stack down by none, half or all of the spare height. A stack too tall for the
    // rectangle has negative spare, so it starts at the top and runs past the bottom whatever the
    // alignment.
    if (spare > 0) y -= spare * 0.5f * static_cast<float>(row);

    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* c = children[i];
        float w = c->size().x;
        // Both width flags are needed to stretch a child; otherwise it keeps its own width and the
        // column places it.
        if (childControlWidth && childForceExpandWidth) w = innerW;
        // Children are placed through a top-left anchor so the group's own size changes carry them.
        c->anchorMin = c->anchorMax = {0, 1};
        c->sizeDelta = {w, heights[i]};
        float x = paddingLeft + (innerW - w) * 0.5f * static_cast<float>(col);
        float top = y - (r.y + r.height);  // <= 0, from the group's top edge
        // The position is that of the pivot, not of the corner. A child 40 high with pivot y 0.5
        // and its top at -10 gets y = -10 - 0.5 * 40 = -30.
        c->anchoredPosition = {x + c->pivot.x * w, top - (1.0f - c->pivot.y) * heights[i]};
        y -= heights[i] + spacing;
    }
}

void VerticalLayoutGroup::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    // A key that is missing or of another type leaves the field alone, so defaults and earlier
    // values survive a partial template.
    auto num = [&](const char* key, float& out) {
        if (s.contains(key) && s[key].is_number()) out = s[key].get<float>();
    };
    auto flag = [&](const char* key, bool& out) {
        if (s.contains(key) && s[key].is_boolean()) out = s[key].get<bool>();
    };
    // Padding is read only from an array of exactly four entries; another length keeps the present
    // values.
    if (s.contains("padding") && s["padding"].is_array() && s["padding"].size() == 4) {
        // left, right, top, bottom
        paddingLeft = s["padding"][0].get<float>();
        paddingRight = s["padding"][1].get<float>();
        paddingTop = s["padding"][2].get<float>();
        paddingBottom = s["padding"][3].get<float>();
    }
    num("spacing", spacing);
    if (s.contains("childAlignment") && s["childAlignment"].is_number_integer())
        childAlignment = static_cast<TextAnchor>(std::clamp(s["childAlignment"].get<int>(), 0, 8));
    flag("childControlWidth", childControlWidth);
    flag("childControlHeight", childControlHeight);
    flag("childForceExpandWidth", childForceExpandWidth);
    flag("childForceExpandHeight", childForceExpandHeight);
}

}  // namespace engine
