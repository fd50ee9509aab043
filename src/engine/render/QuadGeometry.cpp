/*
 * Builds vertices and triangle indices for one draw command. The corners become a Frame, which
 * maps 0..1 coordinates to positions and texture coordinates, and the image type then picks the
 * nine-slice, whole, cropped or radial builder. Results are appended to the output, so indices
 * start from the vertices already there.
 */
#include "engine/render/QuadGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float PI = 3.14159265358979f;

// A point of the quad from its own coordinates s (left to right) and t (bottom to top), 0..1. Quads
// come from transforms, so they are parallelograms and this mapping is exact.
struct Frame {
    Vector2 origin, right, up;
    Rect uv;
    Vector2 At(float s, float t) const { return origin + right * s + up * t; }
    Vector2 Uv(float s, float t) const { return {uv.x + uv.width * s, uv.y + uv.height * t}; }
};

// Corners run bottom left, top left, top right, bottom right. The top right one is not read, as
// the other three fix a parallelogram.
Frame MakeFrame(const DrawCommand& cmd) {
    return {cmd.corners[0], cmd.corners[3] - cmd.corners[0], cmd.corners[1] - cmd.corners[0], cmd.uv};
}

void AddCell(const Frame& f, float s0, float s1, float t0, float t1, float u0, float u1, float v0, float v1,
             QuadGeometry& out) {
    // Empty or inverted cells add nothing, so callers can pass zero-width borders without
    // checking.
    if (s1 <= s0 || t1 <= t0) return;
    int base = static_cast<int>(out.vertices.size());
    out.vertices.push_back({f.At(s0, t0), {u0, v0}});
    out.vertices.push_back({f.At(s0, t1), {u0, v1}});
    out.vertices.push_back({f.At(s1, t1), {u1, v1}});
    out.vertices.push_back({f.At(s1, t0), {u1, v0}});
    for (int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(base + i);
}

// Texture coordinates are cut in step with the position, so a partial fill crops the picture
// instead of squeezing it.
void AddPart(const Frame& f, float s0, float s1, float t0, float t1, QuadGeometry& out) {
    Vector2 a = f.Uv(s0, t0), b = f.Uv(s1, t1);
    AddCell(f, s0, s1, t0, t1, a.x, b.x, a.y, b.y, out);
}

// The point where a ray from the centre at `angle` leaves the unit square, in s/t coordinates.
Vector2 SquareEdge(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    // Dividing by the larger component pushes the point out to a side: 45 degrees gives the corner
    // (1, 1). Sine and cosine are never both zero, so neither is m.
    float m = std::max(std::fabs(c), std::fabs(s));
    return {0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m};
}

void AddRadial(const Frame& f, const DrawCommand& cmd, QuadGeometry& out) {
    static const float startAngles[4] = {-PI / 2, 0, PI / 2, PI};  // bottom, right, top, left
    float start = startAngles[std::clamp(cmd.fillOrigin, 0, 3)];
    // Angles grow counterclockwise, so a clockwise fill has a negative sweep.
    float sweep = 2 * PI * Clamp01(cmd.fillAmount) * (cmd.fillClockwise ? -1.0f : 1.0f);
    // Points along the edge: the start, every square corner passed, and the end.
    std::vector<float> angles{start};
    for (int k = -8; k <= 8; ++k) {
        // Corners lie at 45 degrees plus quarter turns, and the range of k covers a full turn
        // either way from any start. Half filled clockwise from the bottom, the sweep runs from
        // -90 to -270 and passes -135 and -225, giving three triangles. Without the corners the
        // fan would cut across them.
        float corner = PI / 4 + static_cast<float>(k) * PI / 2;
        bool inside = sweep < 0 ? (corner < start && corner > start + sweep) : (corner > start && corner < start + sweep);
        if (inside) angles.push_back(corner);
    }
    // The start stays first; the rest must follow the sweep's direction or the triangles would
    // overlap.
    std::sort(angles.begin() + 1, angles.end(), [&](float a, float b) { return sweep < 0 ? a > b : a < b; });
    angles.push_back(start + sweep);
    int centre = static_cast<int>(out.vertices.size());
    out.vertices.push_back({f.At(0.5f, 0.5f), f.Uv(0.5f, 0.5f)});
    for (size_t i = 0; i < angles.size(); ++i) {
        Vector2 st = SquareEdge(angles[i]);
        out.vertices.push_back({f.At(st.x, st.y), f.Uv(st.x, st.y)});
        if (i > 0) {
            int v = static_cast<int>(out.vertices.size()) - 1;
            out.indices.insert(out.indices.end(), {centre, v - 1, v});
        }
    }
}

void AddSliced(const Frame& f, const DrawCommand& cmd, int texW, int texH, QuadGeometry& out) {
    float w = std::hypot(f.right.x, f.right.y), h = std::hypot(f.up.x, f.up.y);
    if (w <= 0 || h <= 0) return;
    float bl = cmd.border[0].x, bb = cmd.border[0].y, br = cmd.border[1].x, bt = cmd.border[1].y;
    // Borders on screen, shrunk together when the quad is smaller than both borders.
    float sl = bl * cmd.borderScale / w, sr = br * cmd.borderScale / w;
    float tb = bb * cmd.borderScale / h, tt = bt * cmd.borderScale / h;
    // Both borders shrink by one factor. On a quad 50 wide, borders of 40 and 40 take 0.8 each; k
    // is 0.625, both become 0.5 and the middle column vanishes.
    if (sl + sr > 1) {
        float k = 1 / (sl + sr);
        sl *= k;
        sr *= k;
    }
    if (tb + tt > 1) {
        float k = 1 / (tb + tt);
        tb *= k;
        tt *= k;
    }
    // Texture borders are shares of the whole texture, since the sprite may fill only part of it.
    // They ignore borderScale and the shrinking, so a border keeps its full picture at any size.
    float ul = texW > 0 ? bl / static_cast<float>(texW) : 0, ur = texW > 0 ? br / static_cast<float>(texW) : 0;
    float vb = texH > 0 ? bb / static_cast<float>(texH) : 0, vt = texH > 0 ? bt / static_cast<float>(texH) : 0;
    const Rect& uv = cmd.uv;
    float ss[4] = {0, sl, 1 - sr, 1};
    float ts[4] = {0, tb, 1 - tt, 1};
    float us[4] = {uv.x, uv.x + ul, uv.x + uv.width - ur, uv.x + uv.width};
    float vs[4] = {uv.y, uv.y + vb, uv.y + uv.height - vt, uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) AddCell(f, ss[i], ss[i + 1], ts[j], ts[j + 1], us[i], us[i + 1], vs[j], vs[j + 1], out);
}
}  // namespace

bool IsPlainRect(const DrawCommand& cmd) {
    const Vector2* c = cmd.corners;
    // Exact comparison is deliberate in effect: the slightest tilt sends the command to the
    // general path. The last two tests reject flipped and empty quads.
    return cmd.imageType == 0 && c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y &&
           c[0].x < c[3].x && c[0].y < c[1].y;
}

void BuildQuadGeometry(const DrawCommand& cmd, int texW, int texH, QuadGeometry& out) {
    Frame f = MakeFrame(cmd);
    // A sliced image without borders falls through and is drawn whole.
    if (cmd.imageType == 1 && (cmd.border[0].x > 0 || cmd.border[0].y > 0 || cmd.border[1].x > 0 || cmd.border[1].y > 0)) {
        AddSliced(f, cmd, texW, texH, out);
        return;
    }
    if (cmd.imageType != 2 || cmd.fillAmount >= 1) {
        AddPart(f, 0, 1, 0, 1, out);
        return;
    }
    float a = Clamp01(cmd.fillAmount);
    if (a <= 0) return;
    switch (cmd.fillMethod) {
        case 0:  // horizontal
            // Origin 1 fills from the right: an amount of 0.25 shows 0.75 to 1. Other origins fill
            // from the left.
            if (cmd.fillOrigin == 1) AddPart(f, 1 - a, 1, 0, 1, out);
            else AddPart(f, 0, a, 0, 1, out);
            break;
        case 1:  // vertical
            if (cmd.fillOrigin == 1) AddPart(f, 0, 1, 1 - a, 1, out);
            else AddPart(f, 0, 1, 0, a, out);
            break;
        default: AddRadial(f, cmd, out); break;
    }
}

}  // namespace engine
