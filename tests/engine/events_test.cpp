// Pointer events: hit tests in drawing order, button clicks and pressed state, event triggers.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Button.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"

namespace {

using engine::Vector2;

// Holds one event system and one canvas. Tests place boxes in canvas units from the centre and
// drive fingers through the headless backend, whose input reaches the event system when a frame
// runs.
class EventsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* es = engine::GameObject::Create("EventSystem");
        events = es->AddComponent<engine::EventSystem>();
        canvas = engine::GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    engine::Image* Box(const std::string& name, engine::GameObject* parent, Vector2 pos, Vector2 size) {
        auto* go = engine::GameObject::CreateUI(name, &parent->transform());
        go->rectTransform()->anchoredPosition = pos;
        go->rectTransform()->sizeDelta = size;
        return go->AddComponent<engine::Image>();
    }
    // The button shares its object with the image, which is the graphic that pointers hit.
    // `clicks` is kept by the listener as a raw pointer, so the counter must outlive every tap on
    // the button.
    engine::Button* MakeButton(const std::string& name, Vector2 pos, int* clicks) {
        auto* img = Box(name, canvas, pos, {200, 100});
        auto* b = img->gameObject()->AddComponent<engine::Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Canvas units are pixels on the 720×1280 headless screen; (0, 0) is its centre.
    static Vector2 Px(Vector2 p) { return {360 + p.x, 640 + p.y}; }
    // Press, move and release each get a frame of their own, so the event system sees them as
    // separate steps. When both points are equal the move and its frame are left out.
    void Tap(Vector2 down, Vector2 up, int finger = 0) {
        backend->TouchDown(finger, Px(down));
        Frames(1);
        if (!(down == up)) {
            backend->TouchMove(finger, Px(up));
            Frames(1);
        }
        backend->TouchUp(finger);
        Frames(1);
    }
    engine::EventSystem* events = nullptr;
    engine::GameObject* canvas = nullptr;
};

TEST_F(EventsTest, ClickNeedsDownAndUpOnTheSameButton) {
    int a = 0, b = 0;
    MakeButton("A", {0, 0}, &a);
    MakeButton("B", {0, 300}, &b);
    Frames(1);
    Tap({10, 10}, {10, 10});
    EXPECT_EQ(a, 1);
    Tap({10, 10}, {0, 300});  // slid off A onto B
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Tap({0, -400}, {0, 0});  // began on nothing
    EXPECT_EQ(a, 1);
    // A label child that takes no pointer passes the hit to the button behind it.
    auto* label = engine::GameObject::CreateUI("Label", &canvas->transform().Find("A")->transform());
    label->AddComponent<engine::Text>()->SetText("OK");
    Tap({0, 0}, {0, 0});
    EXPECT_EQ(a, 2);
}

TEST_F(EventsTest, TopmostGraphicTakesTheHit) {
    int below = 0, above = 0;
    MakeButton("Below", {0, 0}, &below);
    // A panel over the button in a higher canvas blocks it; one that ignores the pointer does not.
    auto* top = engine::GameObject::CreateUI("Top");
    // The sorting order of 10 puts this whole canvas in front of the fixture's one, whatever the
    // order in which they were created.
    top->AddComponent<engine::Canvas>()->sortingOrder = 10;
    auto* cover = Box("Cover", top, {0, 0}, {400, 400});
    Frames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(-1) == false);
    // The finger number is arbitrary. The query goes by id, so finger 3 is over something while
    // finger 4, which never touched, is not.
    backend->TouchDown(3, Px({0, 0}));
    Frames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(3));
    EXPECT_FALSE(events->IsPointerOverGameObject(4)) << "no such finger";
    // The list runs front to back and goes on past the blocking graphic: the cover comes first,
    // then the image of "Below".
    auto hits = events->RaycastAll(Px({0, 0}));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], cover);
    backend->TouchUp(3);
    Frames(2);
    EXPECT_EQ(below, 0);
    // Only the flag changes. The cover is still drawn in front, yet the same tap now reaches the
    // button.
    cover->raycastTarget = false;
    Tap({0, 0}, {0, 0});
    EXPECT_EQ(below, 1);
    (void)above;
}

TEST_F(EventsTest, ButtonPressedStateAndInteractable) {
    int clicks = 0;
    auto* b = MakeButton("A", {0, 0}, &clicks);
    auto* img = b->GetComponent<engine::Image>();
    img->SetColor({1, 1, 1, 1});
    b->SetTargetGraphic(img);
    Frames(1);
    backend->TouchDown(0, Px({0, 0}));
    Frames(1);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(img->color(), b->pressedColor);
    // The target lies 400 units up, well outside a button 100 units high, while the finger is
    // still down.
    backend->TouchMove(0, Px({0, 400}));
    Frames(1);
    EXPECT_FALSE(b->isPressed()) << "a finger that slides off does not hold the button";
    backend->TouchUp(0);
    Frames(2);
    EXPECT_EQ(img->color(), engine::Color::white());
    // The disabled colour shows at once, without a frame in between.
    b->SetInteractable(false);
    EXPECT_EQ(img->color(), b->disabledColor);
    Tap({0, 0}, {0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPressed());
    // Interactable is restored first, so that hiding the object is the only thing left that can
    // stop the click.
    b->SetInteractable(true);
    b->gameObject()->SetActive(false);
    Tap({0, 0}, {0, 0});
    EXPECT_EQ(clicks, 0) << "a hidden button takes no clicks";
}

TEST_F(EventsTest, EventTriggerEntriesFire) {
    auto* img = Box("Item", canvas, {0, 0}, {100, 100});
    auto* trigger = img->gameObject()->AddComponent<engine::EventTrigger>();
    std::vector<std::string> seen;
    // Listeners are added in a different order from the one expected below, so the recorded order
    // comes from the events and not from registration. Each lambda owns its name as a string and
    // appends the finger's id, as in "down2".
    for (auto [type, name] : {std::pair{engine::EventTriggerType::PointerDown, "down"}, std::pair{engine::EventTriggerType::PointerUp, "up"},
                              std::pair{engine::EventTriggerType::PointerClick, "click"},
                              std::pair{engine::EventTriggerType::PointerEnter, "enter"},
                              std::pair{engine::EventTriggerType::PointerExit, "exit"}})
        trigger->AddListener(type, [&seen, n = std::string(name)](engine::PointerEventData& e) { seen.push_back(n + std::to_string(e.pointerId)); });
    Frames(1);
    Tap({0, 0}, {0, 0}, 2);
    // A touch has no hover of its own: it enters just before the press, and once the finger lifts
    // it leaves after the click.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter2", "down2", "up2", "click2", "exit2"}));
    // Two listeners on one entry both run, in order.
    trigger->AddListener(engine::EventTriggerType::PointerClick, [&seen](engine::PointerEventData&) { seen.push_back("again"); });
    seen.clear();
    Tap({0, 0}, {0, 0});
    EXPECT_EQ(seen, (std::vector<std::string>{"enter0", "down0", "up0", "click0", "again", "exit0"}));
    // Six listeners share five entries: the second PointerClick listener joined the existing entry
    // instead of adding another.
    EXPECT_EQ(trigger->triggers.size(), 5u);
}

TEST(SignalTest, ListenersRunInOrderAndCanBeRemoved) {
    engine::Signal<int> s;
    std::vector<int> got;
    int first = s.AddListener([&](int v) { got.push_back(v); });
    s.AddListener([&](int v) { got.push_back(v * 10); });
    // A listener added while the signal runs waits for the next call.
    s.AddListener([&](int) { s.AddListener([&](int v) { got.push_back(-v); }); });
    // The first two listeners record 2 and 2 × 10 = 20. The third only adds a new listener, which
    // must not run within this call, so no -2 appears.
    s.Invoke(2);
    EXPECT_EQ(got, (std::vector<int>{2, 20}));
    s.RemoveListener(first);
    got.clear();
    // The first listener is gone, so 3 × 10 = 30 comes first. The listener added during the
    // previous call gives -3, and the one added during this call stays silent.
    s.Invoke(3);
    EXPECT_EQ(got, (std::vector<int>{30, -3}));
    s.RemoveAllListeners();
    EXPECT_EQ(s.listenerCount(), 0);
}

}  // namespace
