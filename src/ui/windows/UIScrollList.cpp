/*
 * Scrolls a content rectangle by changing its anchored y. Update turns pointer movement into an
 * offset and a speed, then lets that speed carry the content on once the pointer lifts. LateUpdate
 * pulls the result back into range, so Update itself checks no limits.
 */
#include "ui/windows/UIScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Canvas.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "ui/windows/UiRefs.h"

namespace game {

namespace {
// The primary pointer: the first finger, else the mouse while its first button is held.
bool Pointer(engine::Vector2& pos, bool& began) {
    const auto& touches = engine::Input::touches();
    if (!touches.empty()) {
        const auto& t = touches.front();
        pos = t.position;
        began = t.phase == engine::TouchPhase::Began;
        return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
    }
    pos = engine::Input::mousePosition();
    began = engine::Input::GetMouseButtonDown(0);
    return engine::Input::GetMouseButton(0);
}
}  // namespace

// Uses the larger of the rectangle's height and the layout's preferred height, in case the
// rectangle is smaller than its rows need. Content 900 high in a view of 600 gives 300; content
// 400 high gives 0.
float UIScrollList::MaxOffset() const {
    engine::RectTransform* c = content.get();
    engine::RectTransform* view = rectTransform();
    if (!c || !view) return 0;
    float height = c->rect().height;
    if (auto* layout = c->GetComponent<engine::VerticalLayoutGroup>()) height = std::max(height, layout->preferredHeight());
    return std::max(0.0f, height - view->rect().height);
}

void UIScrollList::Update() {
    engine::RectTransform* c = content.get();
    engine::RectTransform* view = rectTransform();
    if (!c || !view) return;
    engine::Vector2 pos;
    bool began = false;
    const bool down = Pointer(pos, began);
    auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    // Turns pointer distance into canvas units: a 30 pixel drag at scale 2 moves the content by
    // 15.
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    const float dt = engine::Time::unscaledDeltaTime();
    if (began && view->ContainsWorldPoint(pos)) {
        dragging_ = true;
        velocity_ = 0;
        last_ = pos;
    }
    if (dragging_ && down) {
        const float dy = (pos.y - last_.y) / scale;
        last_ = pos;
        c->anchoredPosition.y += dy;
        if (dt > 0) velocity_ = dy / dt;
    } else {
        if (dragging_) dragging_ = false;
        if (std::fabs(velocity_) > 1.0f && dt > 0) {
            c->anchoredPosition.y += velocity_ * dt;
            // The speed loses dt / inertia of itself per frame: with inertia 0.15 and a 0.03
            // second frame, 1000 becomes 800. The 0.01 floor avoids dividing by zero, and a frame
            // longer than inertia ends the glide.
            velocity_ *= std::max(0.0f, 1.0f - dt / std::max(inertia, 0.01f));
        } else {
            velocity_ = 0;
        }
    }
}

void UIScrollList::LateUpdate() {
    engine::RectTransform* c = content.get();
    if (!c) return;
    c->anchoredPosition.y = std::clamp(c->anchoredPosition.y, 0.0f, MaxOffset());
}

void UIScrollList::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    refs::Read(s, "content", r, content);
    settings::Read(s, "inertia", inertia);
}

}  // namespace game
