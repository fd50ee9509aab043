#include "ui/anim/TransformLocal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace game {
namespace {
constexpr float DEG = 3.14159265358979f / 180.0f;

Quaternion Mul(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
}  // namespace

// Angles apply about z first, then x, then y, the order the content tools use.
Quaternion Quaternion::FromEuler(engine::Vector3 d) {
    Quaternion qx{std::sin(d.x * DEG * 0.5f), 0, 0, std::cos(d.x * DEG * 0.5f)};
    Quaternion qy{0, std::sin(d.y * DEG * 0.5f), 0, std::cos(d.y * DEG * 0.5f)};
    Quaternion qz{0, 0, std::sin(d.z * DEG * 0.5f), std::cos(d.z * DEG * 0.5f)};
    return Mul(qy, Mul(qx, qz));
}

engine::Vector3 Quaternion::ToEuler() const {
    float sinX = std::clamp(2 * (w * x - y * z), -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) < 0.9999f) {
        ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    } else {
        // Looking straight up or down: z and y turn about the same line, so z takes it all.
        ey = 0;
        ez = -std::atan2(2 * (x * y - w * z), 1 - 2 * (y * y + z * z));
    }
    return {ex / DEG, ey / DEG, ez / DEG};
}

void TransformLocal::Save(const engine::Transform& t) {
    localPosition = t.localPosition();
    localRotation = Quaternion::FromEuler(t.localEulerAngles());
    localScale = t.localScale();
}

void TransformLocal::Load(engine::Transform& t) const {
    t.SetLocalPosition(localPosition);
    t.SetLocalEulerAngles(localRotation.ToEuler());
    t.SetLocalScale(localScale);
}

}  // namespace game
