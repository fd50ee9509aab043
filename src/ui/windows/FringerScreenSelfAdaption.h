#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace game {

// Keeps user-interface rectangles clear of a display cut-out: the first list moves down by the
// notch, the second keeps its bottom edge and lowers its top edge by the notch. `offset` is the room
// the layout already leaves at the top.
class FringerScreenSelfAdaption : public engine::Component {
public:
    std::vector<engine::Ref<engine::RectTransform>> fringeAdeptArr_Pos;
    std::vector<engine::Ref<engine::RectTransform>> fringeAdeptArr_Size;
    float offset = 0;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
};

}  // namespace game
