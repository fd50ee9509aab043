/*
 * Spins a transform around a pivot by adding a small turn on each update. The pivot is given in
 * the target's own space and converted to world space before each turn. The dominant component of
 * the axis decides whether the object really turns, about z, or only has its x or y angle changed.
 */
#include "ui/anim/RotateAnim.h"

#include <cmath>

#include "engine/core/Time.h"
#include "ui/windows/UiSettings.h"

namespace game {

void RotateAnim::Awake() {
    ScriptAnimBase::Awake();
    if (!target) target = &transform();
}

engine::Vector2 RotateAnim::WorldPivot() const {
    engine::Transform* tr = target.get();
    return tr ? tr->TransformPoint(pivot.xy()) : engine::Vector2{};
}

void RotateAnim::DoOnPlay() { worldPivot_ = WorldPivot(); }

void RotateAnim::DoOnUpdate() {
    engine::Transform* tr = target.get();
    if (!tr || duration <= 0) return;
    // Taken again on each update, so the pivot follows a target that is moved by something else.
    worldPivot_ = WorldPivot();
    // One full turn takes duration seconds when rotDir is 1: with a duration of 2, a frame of 0.02
    // seconds turns 3.6 degrees.
    float angle = engine::Time::deltaTime() * static_cast<float>(rotDir) * 360.0f / duration;
    if (!dir) angle = -angle;

    // Scene objects turn about z; an axis pointing away from the viewer turns the other way. Turns
    // about x or y only change the recorded angles (nothing is drawn tilted).
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // An axis of zero length has no direction and could not be normalised.
    if (len == 0) return;
    engine::Vector3 n{axis.x / len, axis.y / len, axis.z / len};
    // Ties go to z, then to x, so an axis of (1, 1, 1) turns about z by the full angle.
    if (std::fabs(n.z) >= std::fabs(n.x) && std::fabs(n.z) >= std::fabs(n.y)) {
        float a = n.z > 0 ? angle : -angle;
        float rad = a * 3.14159265358979f / 180.0f;
        float cs = std::cos(rad), sn = std::sin(rad);
        engine::Vector3 p = tr->position();
        float dx = p.x - worldPivot_.x, dy = p.y - worldPivot_.y;
        // Position and rotation must change together to hold the pivot still. A quarter turn takes
        // an offset of (1, 0) to (0, 1).
        tr->SetPosition({worldPivot_.x + cs * dx - sn * dy, worldPivot_.y + sn * dx + cs * dy, p.z});
        tr->SetRotationZ(tr->rotationZ() + a);
    } else {
        engine::Vector3 e = tr->localEulerAngles();
        if (std::fabs(n.x) >= std::fabs(n.y)) e.x += n.x > 0 ? angle : -angle;
        else e.y += n.y > 0 ? angle : -angle;
        tr->SetLocalEulerAngles(e);
    }
}

void RotateAnim::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    ScriptAnimBase::LoadSettings(s, r);
    settings::Read(s, "pivot", pivot);
    settings::Read(s, "axis", axis);
    settings::Read(s, "rotDir", rotDir);
    engine::GameObject* go = nullptr;
    settings::ReadObject(s, "target", r, go);
    if (go) target = &go->transform();
}

}  // namespace game
