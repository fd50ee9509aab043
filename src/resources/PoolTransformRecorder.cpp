/*
 * Resolves template paths to transforms, records their parent, order, local placement and active
 * flag, and replays that on despawn. The data flows from LoadSettings through Init to
 * OnPoolDespawn, which does nothing until Init has run. The rectangle recorder shares the path
 * resolver and the record type.
 */
#include "resources/PoolTransformRecorder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

// Keeps the list's order but may return fewer entries: anything but an array gives an empty
// result, and non-string items are skipped silently. With only "Child" present, ["Child", 5,
// "Gone"] yields one reference and one warning.
std::vector<engine::Ref<engine::Transform>> ResolveTransforms(const nlohmann::json& list,
                                                              const engine::ObjectResolver& resolver,
                                                              const char* owner) {
    std::vector<engine::Ref<engine::Transform>> out;
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        if (!item.is_string()) continue;
        engine::GameObject* go = resolver.FindObject(item.get<std::string>());
        if (!go) {
            engine::Log::Warning(std::string(owner) + ": no object at \"" + item.get<std::string>() + "\"");
            continue;
        }
        out.emplace_back(&go->transform());
    }
    return out;
}

void TransformRecordData::Record(engine::Transform* t) {
    target = engine::Ref<engine::Transform>(t);
    parent = engine::Ref<engine::Transform>(t->parent());
    siblingIndex = t->GetSiblingIndex();
    localPos = t->localPosition();
    localEuler = t->localEulerAngles();
    localScale = t->localScale();
    // The object's own flag, so an inactive ancestor is not recorded as this object being hidden.
    // RestorePlacement leaves it to the caller.
    isActive = t->gameObject()->activeSelf();
}

void TransformRecordData::RestorePlacement() const {
    engine::Transform* t = target.get();
    if (!t) return;
    t->SetParent(parent.get(), true);
    // The index and the local values below are relative to the parent, so they must follow
    // SetParent.
    t->SetSiblingIndex(siblingIndex);
    t->SetLocalPosition(localPos);
    t->SetLocalEulerAngles(localEuler);
    t->SetLocalScale(localScale);
}

void PoolTransformRecorder::LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) {
    if (settings.contains("recordTrans")) recordTrans = ResolveTransforms(settings["recordTrans"], resolver, "PoolTransformRecorder");
}

void PoolTransformRecorder::Init() {
    records.clear();
    for (auto& ref : recordTrans) {
        if (!ref) continue;
        TransformRecordData data;
        data.Record(ref.get());
        records.push_back(data);
    }
    inited = true;
}

void PoolTransformRecorder::OnPoolDespawn() {
    if (!inited) return;
    for (const auto& r : records) {
        if (!r.target) continue;
        r.RestorePlacement();
        r.target->gameObject()->SetActive(r.isActive);
    }
}

}  // namespace game
