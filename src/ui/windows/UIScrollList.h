#pragma once
// Drag scrolling for a vertical list: a finger or the mouse dragged over this rectangle moves the
// content rectangle up and down, kept between its top and the point where its end reaches the
// bottom of this rectangle. The engine's toolkit has no scroll view; the song list needs one.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace game {

class UIScrollList : public engine::Component {
public:
    engine::Ref<engine::RectTransform> content;
    // How far the list still glides after a release, per second of its last speed.
    float inertia = 0.15f;

    // The farthest the content can move up (0 when it fits).
    float MaxOffset() const;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Update() override;
    void LateUpdate() override;

private:
    bool dragging_ = false;
    engine::Vector2 last_{};
    float velocity_ = 0;
};

}  // namespace game
