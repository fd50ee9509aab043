#pragma once
// Pointer events for the user interface. Every frame the event system hit-tests each finger against
// the graphics that accept the pointer (topmost first, in drawing order) and sends enter, exit, down,
// up and click to the first object up the hierarchy that handles each; a click is an up on the same
// object that took the down. The game asks it whether a finger is over the user interface.
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/Signal.h"

namespace engine {

class Graphic;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{};
    Vector2 pressPosition{};
    GameObject* pointerEnter = nullptr;  // the object under the pointer
    GameObject* pointerPress = nullptr;  // the object that took the down
};

class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };

enum class EventTriggerType {
    PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
    Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
    BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16
};

// Calls its entries' listeners for the pointer events of its object.
class EventTrigger : public Component, public IPointerEnterHandler, public IPointerExitHandler,
                     public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Signal<PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    // Adds a listener to the entry for `type`, making the entry when there is none.
    int AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn);

    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }

private:
    void Fire(EventTriggerType type, PointerEventData& e);
};

class EventSystem : public Component {
public:
    // The enabled event system (the last one enabled); null when none.
    static EventSystem* current();

    // True when the finger (or, for -1, the mouse/first finger) is over a graphic that accepts the pointer.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The graphics under a viewport point that accept the pointer, topmost first.
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;
    // Handles this frame's fingers (called from Update; tests may call it directly).
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Process(); }

private:
    struct Pointer {
        PointerEventData data;
        Ref<GameObject> enter, press;
        bool seen = false;
    };
    void SetHover(Pointer& p, GameObject* hit);
    std::map<int, Pointer> pointers_;
};

// The first active and enabled component of interface T on `start` or up through its parents.
template <class T>
T* FindHandler(GameObject* start, GameObject** owner = nullptr) {
    for (GameObject* g = start; g; g = g->parent()) {
        for (auto& c : g->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<T*>(c.get())) {
                if (owner) *owner = g;
                return h;
            }
        }
    }
    if (owner) *owner = nullptr;
    return nullptr;
}

}  // namespace engine
