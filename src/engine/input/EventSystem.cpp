/*
 * Turns the current touches into enter, exit, down, up and click calls on the objects under them.
 * Process() hit-tests each touch, updates the state kept for its finger id and then drops pointers
 * that have ended or vanished. Hit testing gathers graphics in drawing order and reads them
 * backwards, so the topmost comes first. Enabled systems share one list, whose last entry is the
 * current one.
 */
#include "engine/input/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Graphic.h"

namespace engine {
namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

// A raycast target with its total sorting order, recorded as the tree walk reaches it.
struct Candidate {
    int order;
    size_t seq;
    Graphic* graphic;
};

// The same walk as the engine's render pass, so the hit test sees graphics in drawing order.
void CollectGraphics(GameObject* go, int order, std::vector<Candidate>& out) {
    // Skips the whole subtree, so children of an inactive object cannot be hit.
    if (!go->activeSelf()) return;
    // Groups are read before graphics, so component order does not matter. A group's order
    // replaces the inherited one and passes down to the children: group 10 and graphic 2 give 12.
    for (auto& c : go->components())
        if (auto* group = dynamic_cast<RenderGroup*>(c.get()); group && c->enabled()) order = group->groupSortingOrder();
    for (auto& c : go->components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget)
            out.push_back({order + g->sortingOrder(), out.size(), g});
    }
    for (auto& child : go->children()) CollectGraphics(child.get(), order, out);
}
}  // namespace

int EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
    // Listeners join the first entry of their type; a new entry is made only when there is none.
    for (auto& e : triggers)
        if (e.eventID == type) return e.callback.AddListener(std::move(fn));
    triggers.push_back({type, {}});
    return triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
    for (auto& entry : triggers)
        if (entry.eventID == type) entry.callback.Invoke(e);
}

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() {
    auto& v = Systems();
    // The check keeps a system from being listed twice.
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void EventSystem::OnDisable() {
    auto& v = Systems();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Fingers held when the system goes away are released without a click.
    for (auto& [id, p] : pointers_) SetHover(p, nullptr);
    // Cleared after the exit calls, which still use the pointers' data.
    pointers_.clear();
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<Candidate> all;
    Engine* eng = Engine::Current();
    if (!eng) return {};
    for (Scene* scene : {eng->activeScene(), eng->dontDestroyScene()})
        if (scene)
            for (auto& root : scene->roots()) CollectGraphics(root.get(), 0, all);
    // Stability keeps walk order among equals. A, B and C with orders 0, 5 and 0 sort to A, C, B,
    // so the reverse pass tests B, then C, then A.
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
    std::vector<Graphic*> hits;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->graphic->Raycast(screenPoint)) hits.push_back(it->graphic);
    return hits;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    Vector2 pos;
    bool found = false;
    for (const Touch& t : Input::touches()) {
        // A negative id accepts the first touch, and falls back to the mouse position when there
        // are none. A specific id without a touch gives false.
        if (t.fingerId == pointerId || pointerId < 0) {
            pos = t.position;
            found = true;
            break;
        }
    }
    if (!found) {
        if (pointerId >= 0) return false;
        pos = Input::mousePosition();
    }
    return !RaycastAll(pos).empty();
}

void EventSystem::SetHover(Pointer& p, GameObject* hit) {
    GameObject* enterObj = nullptr;
    if (hit) FindHandler<IPointerEnterHandler>(hit, &enterObj);
    GameObject* old = p.enter.get();
    // Compares handler objects rather than the graphics hit, so moving between two graphics with
    // the same enter handler sends nothing.
    if (old == enterObj) return;
    p.data.pointerEnter = hit;
    // The old object hears its exit before the new one hears its enter.
    if (old) {
        if (auto* h = FindHandler<IPointerExitHandler>(old)) h->OnPointerExit(p.data);
    }
    p.enter = enterObj;
    if (enterObj) {
        if (auto* h = FindHandler<IPointerEnterHandler>(enterObj)) h->OnPointerEnter(p.data);
    }
}

void EventSystem::Process() {
    // Pointers still unmarked after the touch loop are removed at the end.
    for (auto& [id, p] : pointers_) p.seen = false;
    std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        Pointer& p = pointers_[t.fingerId];
        p.seen = true;
        p.data.pointerId = t.fingerId;
        p.data.position = t.position;
        std::vector<Graphic*> hits = RaycastAll(t.position);
        GameObject* hit = hits.empty() ? nullptr : hits.front()->gameObject();
        switch (t.phase) {
            case TouchPhase::Began: {
                SetHover(p, hit);
                p.data.pressPosition = t.position;
                GameObject* pressObj = nullptr;
                IPointerDownHandler* down = hit ? FindHandler<IPointerDownHandler>(hit, &pressObj) : nullptr;
                // Without a down handler the click handler's object is remembered as pressed, so
                // objects that handle just clicks still work.
                if (!down && hit) FindHandler<IPointerClickHandler>(hit, &pressObj);
                p.press = pressObj;
                p.data.pointerPress = pressObj;
                if (down) down->OnPointerDown(p.data);
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: SetHover(p, hit); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                SetHover(p, hit);
                GameObject* pressObj = p.press.get();
                if (pressObj) {
                    // The up call goes to the object pressed, wherever the finger is now.
                    if (auto* up = FindHandler<IPointerUpHandler>(pressObj)) up->OnPointerUp(p.data);
                    GameObject* clickObj = nullptr;
                    GameObject* pressClickObj = nullptr;
                    IPointerClickHandler* click = hit ? FindHandler<IPointerClickHandler>(hit, &clickObj) : nullptr;
                    FindHandler<IPointerClickHandler>(pressObj, &pressClickObj);
                    // A click needs a normal end, not a cancel, and the same click object at press
                    // and release: pressing A and releasing over B clicks neither. The press is
                    // read again because OnPointerUp has run in between.
                    if (t.phase == TouchPhase::Ended && click && clickObj == pressClickObj && p.press.get())
                        click->OnPointerClick(p.data);
                }
                p.press = nullptr;
                p.data.pointerPress = nullptr;
                SetHover(p, nullptr);
                // Unmarking it lets the sweep below erase it, so the next touch with this id
                // starts fresh.
                p.seen = false;
                break;
            }
        }
    }
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (!it->second.seen) {
            // A touch that vanished without an end phase gets its exit here, but no up or click.
            SetHover(it->second, nullptr);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
