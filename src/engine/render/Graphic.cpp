/*
 * Gives images and texts their shared colour, hit test and start of a draw command, and builds
 * object paths. Raycast and BeginCommand send the same world corners through the same screen
 * mapping, so the area hit matches the rectangle drawn. Keep the two in step when changing either.
 */
#include "engine/render/Graphic.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace engine {

Color Graphic::drawColor() const { return material ? color_ * material->Tint() : color_; }

bool Graphic::Raycast(Vector2 screenPoint) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    Vector2 c[4];
    rt->GetWorldCorners(c);
    const ScreenMapping screen = ScreenMappingFor(*gameObject());
    for (auto& p : c) p = screen.Apply(p);
    // Inside the (possibly rotated) quad: the point is on the same side of all four edges.
    bool pos = false, neg = false;
    // For corners (0,0), (0,10), (10,10), (10,0), the point (5,5) gives -50 on each edge, a hit;
    // (15,5) gives -150 on the first and +50 on the third, a miss. Zero sets neither flag, so a
    // point on an edge hits. Testing for mixed signs works for either winding, so mirrored
    // rectangles pass too.
    for (int i = 0; i < 4; ++i) {
        Vector2 a = c[i], b = c[(i + 1) % 4];
        float cross = (b.x - a.x) * (screenPoint.y - a.y) - (b.y - a.y) * (screenPoint.x - a.x);
        if (cross > 0) pos = true;
        if (cross < 0) neg = true;
    }
    return !(pos && neg);
}

// The reference points into the list's vector, so finish filling the command before adding
// another, which may move it.
DrawCommand& Graphic::BeginCommand(DrawList& list, DrawKind kind) const {
    DrawCommand& cmd = list.Add();
    cmd.kind = kind;
    if (RectTransform* rt = rectTransform()) {
        rt->GetWorldCorners(cmd.corners);
        const ScreenMapping screen = ScreenMappingFor(*gameObject());
        for (auto& p : cmd.corners) p = screen.Apply(p);
    }
    cmd.color = drawColor();
    return cmd;
}

void Graphic::LoadGraphicSettings(const nlohmann::json& s) {
    if (s.contains("color")) color_ = ColorFromJson(s["color"], color_);
    if (s.contains("raycastTarget") && s["raycastTarget"].is_boolean()) raycastTarget = s["raycastTarget"].get<bool>();
    if (s.contains("material") && s["material"].is_object()) material = Material::FromJson(s["material"]);
}

namespace {
// Recurses up to the root before appending, so names come out root first with slashes only between
// them.
void AppendPath(const GameObject& g, std::string& out) {
    if (const GameObject* p = g.parent()) {
        AppendPath(*p, out);
        out += '/';
    }
    out += g.name;
}
}  // namespace

void WriteObjectPath(const GameObject& object, std::string& out) {
    out.clear();
    AppendPath(object, out);
}

std::string ObjectPath(const GameObject& object) {
    std::string path;
    WriteObjectPath(object, path);
    return path;
}

}  // namespace engine
