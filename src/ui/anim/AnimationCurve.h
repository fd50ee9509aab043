#pragma once
// Easing curves for the script animations: keys with in and out slopes, evaluated by cubic Hermite
// segments between keys and held at the first and last key's value outside them (the curve editors'
// "clamp" mode that the animation content was made with).
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1), with the line's slope at both keys.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-curve from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // The same value everywhere.
    static AnimationCurve Constant(float value);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void AddKey(Keyframe key);
    bool empty() const { return keys_.empty(); }

    // Template settings: "linear", "easeInOut", a list of keys ([time, value, in, out] or objects with
    // those names), or an object {"keys": [...]}. Anything else leaves `fallback`.
    static AnimationCurve FromJson(const nlohmann::json& j, const AnimationCurve& fallback);

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace game
