#pragma once
// Keyframed animation of a few properties of an object tree: alpha, position, scale, rotation, active,
// fill amount. A clip holds tracks (an object path below the animated object, a property and its keys,
// interpolated linearly); Animator and Animation play clips and blend them.
//
// Template form: {"name": "show", "length": 0.5, "loop": false,
//                 "tracks": [{"path": "Icon", "property": "alpha", "keys": [[0, 0], [0.5, 1]]}]}
// Properties: "alpha", "x", "y" (anchored position on rectangles, local position elsewhere),
// "scale" (x and y together), "scaleX", "scaleY", "rotation" (degrees about z), "active" (on at 0.5
// and above), "fillAmount" (filled images).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class GameObject;

enum class AnimProperty { Alpha, X, Y, Scale, ScaleX, ScaleY, Rotation, Active, FillAmount };

struct AnimKey {
    float time = 0, value = 0;
};

struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::Alpha;
    std::vector<AnimKey> keys;  // sorted by time
    float Evaluate(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;

    // Null (and a warning naming `where`) when the description is unusable.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& where);
};

// One sampled value for an object's property; blending mixes two samples of the same target.
struct AnimSample {
    GameObject* target = nullptr;
    AnimProperty property = AnimProperty::Alpha;
    float value = 0;
};

// Samples every track of `clip` at `time` (seconds; wrapped for looping clips) on the tree of `root`.
void SampleClip(const AnimationClip& clip, float time, GameObject& root, std::vector<AnimSample>& out);
// Writes the samples to their objects.
void ApplySamples(const std::vector<AnimSample>& samples);
// The property's current value on the object, for blending from what is shown.
float ReadProperty(GameObject& target, AnimProperty property);

}  // namespace engine
