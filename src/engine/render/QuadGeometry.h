#pragma once
// Turns an image command into triangles: the whole quad (simple), nine cells stretched between the
// sprite's borders (sliced), or the shown share of the quad (filled: horizontal, vertical, radial).
// Renderers draw the result; it needs no graphics library, so tests can check the shapes directly.
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

struct GeoVertex {
    Vector2 position;  // viewport pixels, origin bottom left
    Vector2 uv;        // normalised texture coordinates, origin bottom left
};

struct QuadGeometry {
    std::vector<GeoVertex> vertices;
    std::vector<int> indices;  // triangles
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// Appends the triangles of `cmd` (texture size in pixels, for sliced borders; 0 without a texture).
void BuildQuadGeometry(const DrawCommand& cmd, int textureWidth, int textureHeight, QuadGeometry& out);

// True when the command is an upright, unflipped rectangle drawn whole: renderers can blit it directly.
bool IsPlainRect(const DrawCommand& cmd);

}  // namespace engine
