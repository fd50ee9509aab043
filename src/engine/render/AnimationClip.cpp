/*
 * Turns JSON descriptions into keyframed clips, samples them at a given time, and reads or writes
 * the animated properties of objects. Parsing sorts the keys and drops tracks without any, which
 * the binary search during evaluation relies on. Sampling changes no object: it collects target,
 * property and value in a list, so a caller can blend the values before they are written. Reading
 * and writing are counterparts and must agree on where each property lives, such as the anchored
 * position for rectangles.
 */
#include "engine/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphic.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {
// Matches exactly, including case, and leaves `out` alone on failure. A new property needs an
// entry here and a case in both ReadProperty and ApplySamples.
bool PropertyFromName(const std::string& n, AnimProperty& out) {
    static const std::pair<const char*, AnimProperty> names[] = {
        {"alpha", AnimProperty::Alpha},       {"x", AnimProperty::X},           {"y", AnimProperty::Y},
        {"scale", AnimProperty::Scale},       {"scaleX", AnimProperty::ScaleX}, {"scaleY", AnimProperty::ScaleY},
        {"rotation", AnimProperty::Rotation}, {"active", AnimProperty::Active}, {"fillAmount", AnimProperty::FillAmount}};
    for (auto& [name, p] : names)
        if (n == name) {
            out = p;
            return true;
        }
    return false;
}
}  // namespace

// Before the first key and after the last the end values hold. In between it interpolates: with
// keys (0, 0) and (0.5, 1), t = 0.125 gives 0.25.
float AnimTrack::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The early returns above guarantee that it exists and has a
    // predecessor. Of two keys sharing a time the later one counts from that time on, which makes
    // a sudden step possible.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    float span = b.time - a.time;
    return span > 0 ? Lerp(a.value, b.value, (t - a.time) / span) : b.value;
}

// Only a missing name rejects the whole clip. A length or loop flag of the wrong type keeps its
// default, and a bad track or key is left out by itself.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        Log::Warning(where + ": an animation needs a name");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name = j["name"].get<std::string>();
    if (j.contains("length") && j["length"].is_number()) clip->length = std::max(0.0f, j["length"].get<float>());
    if (j.contains("loop") && j["loop"].is_boolean()) clip->loop = j["loop"].get<bool>();
    if (j.contains("tracks") && j["tracks"].is_array()) {
        for (auto& t : j["tracks"]) {
            AnimTrack track;
            // The order matters: the name may be read as a string only after the type checks, and
            // the last call also fills in `track.property`.
            if (!t.is_object() || !t.contains("property") || !t["property"].is_string() ||
                !PropertyFromName(t["property"].get<std::string>(), track.property)) {
                Log::Warning(where + ": animation \"" + clip->name + "\" has a track without a known property");
                continue;
            }
            if (t.contains("path") && t["path"].is_string()) track.path = t["path"].get<std::string>();
            if (t.contains("keys") && t["keys"].is_array())
                for (auto& k : t["keys"])
                    if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number())
                        track.keys.push_back({k[0].get<float>(), k[1].get<float>()});
            // Stable, so keys with equal times keep their authored order and a step goes in the
            // intended direction.
            std::stable_sort(track.keys.begin(), track.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
            // A track without keys would evaluate to 0 and force that onto the property; dropping
            // it leaves the property alone.
            if (!track.keys.empty()) clip->tracks.push_back(std::move(track));
        }
    }
    return clip;
}

// Appends to `out` without clearing it. Paths are looked up at each sampling, so a track whose
// object is absent is skipped until the object exists.
void SampleClip(const AnimationClip& clip, float time, GameObject& root, std::vector<AnimSample>& out) {
    float t = time;
    // With length 0.5, time 1.2 samples at 0.2, and time 0.5 wraps to the first frame. Clips that
    // do not loop hold their last frame instead.
    if (clip.loop && clip.length > 0) t = std::fmod(std::max(0.0f, t), clip.length);
    else t = std::clamp(t, 0.0f, clip.length);
    for (const AnimTrack& track : clip.tracks) {
        GameObject* target = track.path.empty() ? &root : root.Find(track.path);
        if (!target) continue;
        out.push_back({target, track.property, track.Evaluate(t)});
    }
}

float ReadProperty(GameObject& go, AnimProperty property) {
    Transform& tr = go.transform();
    RectTransform* rt = go.rectTransform();
    switch (property) {
        case AnimProperty::Alpha:
            // A Graphic takes precedence over a SpriteRenderer; an object with neither counts as
            // opaque.
            if (auto* g = go.GetComponent<Graphic>()) return g->alpha();
            if (auto* s = go.GetComponent<SpriteRenderer>()) return s->color.a;
            return 1;
        case AnimProperty::X: return rt ? rt->anchoredPosition.x : tr.localPosition().x;
        case AnimProperty::Y: return rt ? rt->anchoredPosition.y : tr.localPosition().y;
        // A sample carries one value, so x stands for both axes here: a scale of (2, 3) reads as
        // 2.
        case AnimProperty::Scale:
        case AnimProperty::ScaleX: return tr.localScale().x;
        case AnimProperty::ScaleY: return tr.localScale().y;
        case AnimProperty::Rotation: return tr.localEulerAngles().z;
        case AnimProperty::Active: return go.activeSelf() ? 1.0f : 0.0f;
        case AnimProperty::FillAmount:
            if (auto* img = go.GetComponent<Image>()) return img->fillAmount();
            return 1;
    }
    return 0;
}

// Writes in list order, so the last sample for a property wins. Targets are dereferenced unchecked
// and must still be alive.
void ApplySamples(const std::vector<AnimSample>& samples) {
    for (const AnimSample& s : samples) {
        GameObject& go = *s.target;
        Transform& tr = go.transform();
        RectTransform* rt = go.rectTransform();
        switch (s.property) {
            case AnimProperty::Alpha:
                for (Graphic* g : go.GetComponents<Graphic>()) g->SetAlpha(s.value);
                if (auto* sr = go.GetComponent<SpriteRenderer>()) sr->color.a = s.value;
                break;
            case AnimProperty::X:
                if (rt) rt->anchoredPosition.x = s.value;
                else tr.SetLocalPosition({s.value, tr.localPosition().y, tr.localPosition().z});
                break;
            case AnimProperty::Y:
                if (rt) rt->anchoredPosition.y = s.value;
                else tr.SetLocalPosition({tr.localPosition().x, s.value, tr.localPosition().z});
                break;
            case AnimProperty::Scale: tr.SetLocalScale({s.value, s.value, tr.localScale().z}); break;
            case AnimProperty::ScaleX: tr.SetLocalScale({s.value, tr.localScale().y, tr.localScale().z}); break;
            case AnimProperty::ScaleY: tr.SetLocalScale({tr.localScale().x, s.value, tr.localScale().z}); break;
            case AnimProperty::Rotation: {
                Vector3 e = tr.localEulerAngles();
                tr.SetLocalEulerAngles({e.x, e.y, s.value});
                break;
            }
            case AnimProperty::Active:
                // Calls SetActive only on a change. A blended value flips at the half: 0.6 is
                // still active, 0.4 is not.
                if (go.activeSelf() != (s.value >= 0.5f)) go.SetActive(s.value >= 0.5f);
                break;
            case AnimProperty::FillAmount:
                if (auto* img = go.GetComponent<Image>()) img->SetFillAmount(s.value);
                break;
        }
    }
}

}  // namespace engine
