#pragma once
// A transform's local placement as a value, for putting an instance back where it was after moving it
// under another parent.
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace game {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    static Quaternion FromEuler(engine::Vector3 degrees);
    engine::Vector3 ToEuler() const;
};

struct TransformLocal {
    engine::Vector3 localPosition{};
    Quaternion localRotation{};
    engine::Vector3 localScale{1, 1, 1};

    void Save(const engine::Transform& transform);
    void Load(engine::Transform& transform) const;
};

}  // namespace game
