/*
 * Snapshots the rectangle layout of the transforms listed in a template's settings and writes it
 * back whenever the instance is despawned to its pool. LoadSettings has to fill recordRects before
 * Awake calls Init, since Init records only what the list holds at that moment; OnPoolDespawn then
 * replays those records.
 */
#include "resources/PoolRectTransformRecorder.h"

#include "engine/core/GameObject.h"

namespace game {

void PoolRectTransformRecorder::LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) {
    if (settings.contains("recordRects"))
        recordRects = ResolveTransforms(settings["recordRects"], resolver, "PoolRectTransformRecorder");
}

void PoolRectTransformRecorder::Init() {
    records.clear();
    for (auto& ref : recordRects) {
        // Drops null references and plain transforms, so each record starts with a rectangle
        // target.
        auto* rt = dynamic_cast<engine::RectTransform*>(ref.get());
        if (!rt) continue;
        RectRecordData data;
        data.Record(rt);
        data.anchorMin = rt->anchorMin;
        data.anchorMax = rt->anchorMax;
        data.pivot = rt->pivot;
        data.anchoredPos = rt->anchoredPosition;
        data.sizeDelta = rt->sizeDelta;
        records.push_back(data);
    }
    inited = true;
}

void PoolRectTransformRecorder::OnPoolDespawn() {
    if (!inited) return;
    for (const auto& r : records) {
        auto* rt = dynamic_cast<engine::RectTransform*>(r.target.get());
        if (!rt) continue;
        // Runs first, so the rectangle values below overwrite anything the re-parenting changed in
        // them.
        r.RestorePlacement();
        rt->anchorMin = r.anchorMin;
        rt->anchorMax = r.anchorMax;
        rt->pivot = r.pivot;
        rt->anchoredPosition = r.anchoredPos;
        rt->sizeDelta = r.sizeDelta;
        rt->gameObject()->SetActive(r.isActive);
    }
}

}  // namespace game
