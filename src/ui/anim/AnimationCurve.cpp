/*
 * Keeps keys sorted by time and evaluates them with cubic Hermite interpolation. The constructor
 * sorts and AddKey inserts in order, so Evaluate can find the segment around a time by binary
 * search. FromJson turns settings into the same kind of key list, or hands back the caller's
 * fallback.
 */
#include "ui/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace game {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A stable sort keeps keys with equal times in their given order. Between other keys such a
    // pair makes a jump: the curve arrives at the first one's value and leaves from the last
    // one's.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at one time would divide by zero, so they get a flat slope.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, 0, 0}, {1, value, 0, 0}}); }

void AnimationCurve::AddKey(Keyframe key) {
    // Lands after existing keys of the same time, matching the order the constructor keeps.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The early returns leave a time between the first and last key, so next has a key before it
    // and is not the end.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // An infinite slope on either side makes the segment a step that holds the left key's value.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    float t = (time - k0.time) / dt;
    // Slopes are per unit of time; multiplying by dt fits them to t, which runs from 0 to 1 across
    // the segment.
    float m0 = k0.outTangent * dt;
    float m1 = k1.inTangent * dt;
    float t2 = t * t;
    float t3 = t2 * t;
    // These weigh the two values and two slopes. For EaseInOut(0, 0, 1, 1) at 0.25 only d counts:
    // -0.03125 + 0.1875 = 0.15625.
    float a = 2 * t3 - 3 * t2 + 1;
    float b = t3 - 2 * t2 + t;
    float c = t3 - t2;
    float d = -2 * t3 + 3 * t2;
    return a * k0.value + b * m0 + c * m1 + d * k1.value;
}

namespace {
float Num(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<float>() : fallback;
}
}  // namespace

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& j, const AnimationCurve& fallback) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "linear") return Linear(0, 0, 1, 1);
        if (s == "easeInOut") return EaseInOut(0, 0, 1, 1);
        return fallback;
    }
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        auto it = j.find("keys");
        if (it == j.end()) return fallback;
        list = &*it;
    }
    if (!list->is_array()) return fallback;
    std::vector<Keyframe> keys;
    for (const auto& k : *list) {
        Keyframe key;
        if (k.is_array() && k.size() >= 2 && k[0].is_number() && k[1].is_number()) {
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
            // Keys without both slopes given as numbers stay flat on both sides.
            if (k.size() >= 4 && k[2].is_number() && k[3].is_number()) {
                key.inTangent = k[2].get<float>();
                key.outTangent = k[3].get<float>();
            }
        } else if (k.is_object()) {
            key.time = Num(k, "time", 0);
            key.value = Num(k, "value", 0);
            key.inTangent = Num(k, "inTangent", 0);
            key.outTangent = Num(k, "outTangent", 0);
        } else {
            // One malformed key rejects the whole list, while an empty list is accepted and
            // evaluates to 0.
            return fallback;
        }
        keys.push_back(key);
    }
    return AnimationCurve(std::move(keys));
}

}  // namespace game
