#pragma once
// Put on a pooled template: remembers how the listed transforms were placed when the instance was
// made, and puts them back when the instance returns to its pool, so whatever play moved, re-parented
// or hid is as new for the next spawn.
// Template settings: {"recordTrans": ["", "Child", "Child/Grandchild"]} (paths inside the template).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/pool/PoolManager.h"

namespace game {

struct TransformRecordData {
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> parent;
    int siblingIndex = 0;
    engine::Vector3 localPos;
    engine::Vector3 localEuler;
    engine::Vector3 localScale;
    bool isActive = true;

    void Record(engine::Transform* t);
    // Back under the recorded parent (world placement kept during the move), then the local values.
    void RestorePlacement() const;
};

class PoolTransformRecorder : public engine::Component, public engine::IOnPoolDespawn {
public:
    std::vector<engine::Ref<engine::Transform>> recordTrans;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
    void OnPoolDespawn() override;
    // Records now (Awake does it for instances of a template).
    void Init();
    bool IsInitialised() const { return inited; }

protected:
    void Awake() override { Init(); }

private:
    std::vector<TransformRecordData> records;
    bool inited = false;
};

// Reads a list of template paths into transforms (unknown paths are skipped with a warning).
std::vector<engine::Ref<engine::Transform>> ResolveTransforms(const nlohmann::json& list,
                                                              const engine::ObjectResolver& resolver,
                                                              const char* owner);

}  // namespace game
