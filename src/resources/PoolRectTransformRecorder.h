#pragma once
// The rectangle version of PoolTransformRecorder: also puts back anchors, pivot, anchored position
// and size. Template settings: {"recordRects": ["Panel", "Panel/Label"]}.
#include <vector>

#include "resources/PoolTransformRecorder.h"

namespace game {

struct RectRecordData : TransformRecordData {
    engine::Vector2 anchorMin, anchorMax, pivot, anchoredPos, sizeDelta;
};

class PoolRectTransformRecorder : public engine::Component, public engine::IOnPoolDespawn {
public:
    std::vector<engine::Ref<engine::Transform>> recordRects;  // rectangle transforms only

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
    void OnPoolDespawn() override;
    void Init();
    bool IsInitialised() const { return inited; }

protected:
    void Awake() override { Init(); }

private:
    std::vector<RectRecordData> records;
    bool inited = false;
};

}  // namespace game
