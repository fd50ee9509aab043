/*
 * Blends several timed track movements into one position. DoOnPlay stretches the duration over all
 * items; DoOnUpdate then asks each item for a point and a weight at the current play time and
 * writes the weighted average to the target. Items outside their time window add nothing.
 */
#include "ui/anim/Pos2DTrackTweenMix.h"

#include <algorithm>

#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void Pos2DTrackTweenMix::Awake() {
    ScriptAnimBase::Awake();
    if (!target) target = &transform();
}

void Pos2DTrackTweenMix::DoOnPlay() {
    // The whole play lasts until the last item has ended.
    float longest = 0;
    // Delays of 0.5 and 0 with durations of 1 and 1.2 give max(1.5, 1.2) = 1.5. This replaces any
    // duration set before, and an empty list gives 0.
    for (const auto& d : mixDatas) longest = std::max(longest, d.delay + d.duration);
    duration = longest;
}

void Pos2DTrackTweenMix::DoOnUpdate() {
    engine::Transform* tr = target.get();
    if (!tr) return;
    float p = PlayTime();
    float sumX = 0, sumY = 0, total = 0;
    for (const auto& d : mixDatas) {
        float weight = 0;
        float u;
        if (d.duration > 0) {
            float local01 = (p - d.delay) / d.duration;
            u = engine::Clamp01(local01);
            // The window leaves out its start and includes its end, so an item still counts at the
            // moment it arrives.
            if (p > d.delay && p <= d.delay + d.duration) weight = d.weightCurve.Evaluate(local01);
        } else {
            // An item without length has jumped to its end once its delay is over and never weighs.
            u = p >= d.delay ? 1.0f : 0.0f;
        }
        if (weight == 0) continue;
        // timeCurve eases the progress first; x uses the result directly and y passes it through
        // trackCurve as well.
        float v = d.timeCurve.Evaluate(u);
        float x = LerpClamped(d.from.x, d.to.x, v);
        float y = LerpClamped(d.from.y, d.to.y, d.trackCurve.Evaluate(v));
        sumX += x * weight;
        sumY += y * weight;
        total += weight;
    }
    // With no weight, as in a gap between items, the target stays where it is and a division by
    // zero is avoided.
    if (total == 0) return;
    // Dividing by the total means weights need not add up to 1: x = 10 at weight 1 and x = 20 at
    // weight 3 give 17.5.
    float x = sumX / total, y = sumY / total;
    if (local) {
        engine::Vector3 cur = tr->localPosition();
        tr->SetLocalPosition({x, y, cur.z});
    } else {
        engine::Vector3 cur = tr->position();
        tr->SetPosition({x, y, cur.z});
    }
}

void Pos2DTrackTweenMix::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    ScriptAnimBase::LoadSettings(s, r);
    settings::Read(s, "local", local);
    engine::GameObject* go = nullptr;
    settings::ReadObject(s, "target", r, go);
    if (go) target = &go->transform();
    auto it = s.find("mixDatas");
    if (it != s.end() && it->is_array()) {
        // An array replaces the whole list, even when it is empty; entries that are not objects
        // are skipped.
        mixDatas.clear();
        for (const auto& m : *it) {
            if (!m.is_object()) continue;
            Pos2DMixData d;
            settings::Read(m, "from", d.from);
            settings::Read(m, "to", d.to);
            settings::Read(m, "duration", d.duration);
            settings::Read(m, "delay", d.delay);
            settings::Read(m, "timeCurve", d.timeCurve);
            settings::Read(m, "trackCurve", d.trackCurve);
            settings::Read(m, "weightCurve", d.weightCurve);
            mixDatas.push_back(std::move(d));
        }
    }
}

}  // namespace game
