/*
 * Turns arrow keys and Return into a focus that walks over the buttons on screen. Update reads the
 * keys, drops a focus that a click could no longer reach, and asks Step for the best button in the
 * pressed direction, scrolling the surrounding list when needed. LateUpdate then hangs one shared
 * frame on the focused button. focus_ and shown_ are separate: a touch only clears shown_, and the
 * next key starts again from the top left.
 */
#include "ui/windows/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/render/Image.h"
#include "engine/system/Device.h"
#include "ui/windows/UIScrollList.h"

namespace game {
namespace {

using engine::Input;
using engine::KeyCode;

// Averages the four corners after converting them to screen pixels, so the result is the visible
// middle wherever the pivot sits. Returns false, leaving `out` alone, for an object without a rect
// transform.
bool Centre(engine::Button* b, engine::Vector2& out) {
    engine::RectTransform* rt = b->gameObject()->rectTransform();
    if (!rt) return false;
    engine::Vector2 c[4];
    rt->GetWorldCorners(c);
    out = {0, 0};
    for (auto& p : c) {
        engine::Vector2 s = engine::WorldToScreen(*b->gameObject(), p);
        out.x += s.x / 4;
        out.y += s.y / 4;
    }
    return true;
}

// Four bars just outside the button's edges, in gold: visible on every button colour the game uses.
engine::GameObject* MakeFrame() {
    engine::GameObject* frame = engine::GameObject::CreateUI("FocusFrame");
    engine::RectTransform* rt = frame->rectTransform();
    // Stretched anchors make sizeDelta an addition to the parent's size: a 200 by 80 button gets a
    // 216 by 96 frame.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {16, 16};
    rt->anchoredPosition = {0, 0};
    struct Bar {
        const char* name;
        engine::Vector2 min, max, pivot, size;
    };
    // Each bar stretches along one edge and has its pivot on that edge, so its thickness grows
    // inwards from the frame's border.
    const float w = 6;
    for (const Bar& bar : {Bar{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, w}}, Bar{"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, w}},
                           Bar{"Left", {0, 0}, {0, 1}, {0, 0.5f}, {w, 0}}, Bar{"Right", {1, 0}, {1, 1}, {1, 0.5f}, {w, 0}}}) {
        engine::GameObject* go = engine::GameObject::CreateUI(bar.name, &frame->transform());
        engine::RectTransform* b = go->rectTransform();
        b->anchorMin = bar.min;
        b->anchorMax = bar.max;
        b->pivot = bar.pivot;
        b->sizeDelta = bar.size;
        b->anchoredPosition = {0, 0};
        auto* image = go->AddComponent<engine::Image>();
        image->SetColor({1.0f, 0.83f, 0.36f, 1});
        // The bars must not catch rays: they would take clicks, and Reachable could find one on
        // top instead of the button.
        image->raycastTarget = false;
    }
    return frame;
}

}  // namespace

engine::Button* FocusNavigator::focused() const { return shown_ ? focus_.get() : nullptr; }
bool FocusNavigator::frameShown() const {
    engine::GameObject* f = frame_.get();
    return shown_ && f && f->activeInHierarchy();
}

// Applies the test of a real click: the button must be usable, its centre on the screen, and the
// topmost graphic there must lead back to it. Step and Update both rely on this, so a covered
// button can neither gain nor keep the focus.
bool FocusNavigator::Reachable(engine::Button* b) const {
    if (!b || !b->isActiveAndEnabled() || !b->interactable()) return false;
    engine::Vector2 c;
    if (!Centre(b, c)) return false;
    if (c.x < 0 || c.y < 0 || c.x >= static_cast<float>(engine::Screen::width()) ||
        c.y >= static_cast<float>(engine::Screen::height()))
        return false;
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return false;
    std::vector<engine::Graphic*> hits = events->RaycastAll(c);
    if (hits.empty()) return false;
    // The top graphic may be a child of the button, such as its label, so the click handler that
    // owns it is compared, not the graphic itself. Without a handler `owner` stays null and the
    // test fails.
    engine::GameObject* owner = nullptr;
    engine::FindHandler<engine::IPointerClickHandler>(hits.front()->gameObject(), &owner);
    return owner == b->gameObject();
}

// Scores every reachable button and returns the one with the lowest score, or null when none
// qualifies. It reads positions afresh on each call, so it can be repeated right after a scroll.
engine::Button* FocusNavigator::Step(engine::Button* from, int dx, int dy, const UIScrollList* within) const {
    engine::Vector2 origin{0, static_cast<float>(engine::Screen::height())};
    if (from) Centre(from, origin);
    engine::Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        if (b == from || !Reachable(b)) continue;
        if (within && b->gameObject()->GetComponentInParent<UIScrollList>() != within) continue;
        engine::Vector2 p;
        Centre(b, p);
        const float ddx = p.x - origin.x, ddy = p.y - origin.y;
        float along, across;
        if (!from) {
            // The first focus: the top left button.
            along = -p.y * 4 + p.x;
            // Screen y grows upwards, so height counts four times as much as the distance from the
            // left: (100, 1200) scores -4700 and beats both (600, 1200) with -4200 and (100, 1100)
            // with -4300.
            across = 0;
        } else {
            along = ddx * static_cast<float>(dx) + ddy * static_cast<float>(dy);
            across = std::fabs(dx != 0 ? ddy : ddx);
            // Buttons behind the origin or practically level with it are not in the pressed
            // direction.
            if (along <= 4) continue;
        }
        // Sideways distance counts double, which favours a button straight ahead. Going right from
        // (100, 500), a button at (300, 500) scores 200 and beats a closer one at (200, 580) with
        // 100 + 2 * 80 = 260.
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

// Returns true only if the content really moved, which lets the caller stop at either end of the
// list.
bool FocusNavigator::ScrollToward(UIScrollList* list, int dy) {
    engine::RectTransform* content = list ? list->content.get() : nullptr;
    engine::RectTransform* view = list ? list->rectTransform() : nullptr;
    if (!content || !view) return false;
    const float before = content->anchoredPosition.y;
    // Half a view at a time: the next row comes into sight without losing the one the focus left.
    const float step = view->rect().height * 0.5f * (dy < 0 ? 1.0f : -1.0f);
    // In a view 800 high the step is 400: going up from 250 gives -150, clamped to 0, and the next
    // call returns false.
    content->anchoredPosition.y = std::clamp(before + step, 0.0f, list->MaxOffset());
    return content->anchoredPosition.y != before;
}

void FocusNavigator::Update() {
    // A finger or the mouse takes over: the frame goes until the arrows are used again.
    for (const engine::TouchEvent& e : Input::touchEvents())
        if (e.phase == engine::TouchPhase::Began && e.fingerId < 90) shown_ = false;
    // One axis at most is set per frame, with up tested first, because Step measures along a
    // single axis.
    int dx = 0, dy = 0;
    if (Input::GetKeyDown(KeyCode::UpArrow)) dy = 1;
    else if (Input::GetKeyDown(KeyCode::DownArrow)) dy = -1;
    else if (Input::GetKeyDown(KeyCode::LeftArrow)) dx = -1;
    else if (Input::GetKeyDown(KeyCode::RightArrow)) dx = 1;
    const bool press = Input::GetKeyDown(KeyCode::Return);
    if (!dx && !dy && !press) return;

    engine::Button* current = focus_.get();
    if (!Reachable(current)) current = nullptr;
    if (!shown_ || !current) {
        // The first arrow or press only shows where the focus is.
        focus_ = Step(nullptr, 0, 0, nullptr);
        // With no reachable button the frame stays hidden, and the next key tries again.
        shown_ = focus_.get() != nullptr;
        return;
    }
    // Return wins over an arrow pressed in the same frame. Nothing is read after the click, since
    // its handlers may change the windows.
    if (press) {
        engine::PointerEventData data;
        current->OnPointerClick(data);
        return;
    }
    engine::Button* next = nullptr;
    UIScrollList* list = current->gameObject()->GetComponentInParent<UIScrollList>();
    if (list && dy != 0) {
        // Up and down stay in the list while it can scroll that way: the rows hidden under the header
        // come before the header's buttons.
        next = Step(current, dx, dy, list);
        // Scrolls only while no row is found, at most four half views. The current row moves with
        // the content, so each Step measures from its new place.
        for (int tries = 0; !next && tries < 4 && ScrollToward(list, dy); ++tries) next = Step(current, dx, dy, list);
    }
    // Reached for left and right, outside a list, or when the list has no further row; if this
    // finds nothing too, the focus stays.
    if (!next) next = Step(current, dx, dy, nullptr);
    if (next) focus_ = next;
}

// Placing the frame after the updates lets it show the focus chosen in this same frame.
void FocusNavigator::LateUpdate() { PlaceFrame(); }

void FocusNavigator::PlaceFrame() {
    engine::Button* b = focus_.get();
    const bool show = shown_ && b && b->isActiveAndEnabled();
    engine::GameObject* frame = frame_.get();
    if (!show) {
        if (frame) frame->SetActive(false);
        return;
    }
    if (!frame) {
        frame = MakeFrame();
        frame_ = frame;
    }
    // As a child of the button the frame follows its movement and size. It is moved only when the
    // focus changes, and its rect is set again to fit the new parent.
    if (frame->transform().parent() != &b->gameObject()->transform()) {
        frame->transform().SetParent(&b->gameObject()->transform(), false);
        if (engine::RectTransform* rt = frame->rectTransform()) {
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {16, 16};
            rt->anchoredPosition = {0, 0};
        }
    }
    // Repeated on each pass so that the frame stays above the button's other children, including
    // ones added later.
    frame->transform().SetAsLastSibling();
    if (!frame->activeSelf()) frame->SetActive(true);
}

}  // namespace game
