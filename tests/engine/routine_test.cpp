/*
 * Checks how coroutines and delayed calls advance with the engine's frames. A component starts
 * each routine, which runs at once to its first wait and is then resumed by later frames. The
 * routines write into variables held by the test, so those must outlive them, and the tests read
 * them between frames to see exactly when each step ran.
 */
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {
struct Host : Component {};

Routine CountFrames(std::vector<int>& out, int n) {
    for (int i = 0; i < n; ++i) {
        out.push_back(Time::frameCount());
        co_await NextFrame();
    }
    out.push_back(-1);
}

Routine Seconds(std::vector<float>& out) {
    out.push_back(Time::time());
    co_await WaitForSeconds(0.5f);
    out.push_back(Time::time());
}

Routine Inner(std::vector<int>& out) {
    out.push_back(1);
    co_await NextFrame();
    out.push_back(2);
}

// Inner starts within the same step, giving 0 and 1 at once. Its end does not resume Outer in that
// frame: 3 arrives one frame after 2.
Routine Outer(std::vector<int>& out) {
    out.push_back(0);
    co_await Inner(out);
    out.push_back(3);
}

// Lives inside the coroutine's frame, so the flag turns true only when that frame is destroyed.
// Forever never ends by itself, so this means it was cancelled.
struct Tracked {
    bool* flag;
    ~Tracked() { *flag = true; }
};

Routine Forever(bool* released) {
    Tracked t{released};
    while (true) co_await NextFrame();
}
}  // namespace

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<int> frames;
    h->StartCoroutine(CountFrames(frames, 3));
    EXPECT_EQ(frames, (std::vector<int>{0}));
    Frames(3);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, -1}));
}

TEST_F(RoutineTest, WaitForSecondsUsesGameTime) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<float> times;
    h->StartCoroutine(Seconds(times));
    // With steps of 1/60 second, 29 frames reach 0.483 and 31 reach 0.517, either side of the
    // wait.
    Frames(29);
    EXPECT_EQ(times.size(), 1u);
    Frames(2);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1], 0.5f);
    EXPECT_LT(times[1], 0.5f + 1.0f / 30.0f);
}

TEST_F(RoutineTest, WaitUntilAndNestedRoutines) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<int> order;
    h->StartCoroutine(Outer(order));
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));

    bool flag = false, reached = false;
    // The captures belong to the lambda object, not to the coroutine, so it needs a name that
    // outlives the routine.
    auto waiter = [&]() -> Routine {
        auto set = WaitUntil([&] { return flag; });
        co_await set;
        reached = true;
    };
    h->StartCoroutine(waiter());
    Frames(3);
    EXPECT_FALSE(reached);
    flag = true;
    Frames(1);
    EXPECT_TRUE(reached);
}

TEST_F(RoutineTest, CancelledWithOwnerOrDeactivationOrStop) {
    bool releasedByDestroy = false, releasedByInactive = false, releasedByStop = false;
    auto* a = GameObject::Create("a")->AddComponent<Host>();
    auto* b = GameObject::Create("b")->AddComponent<Host>();
    auto* c = GameObject::Create("c")->AddComponent<Host>();
    a->StartCoroutine(Forever(&releasedByDestroy));
    b->StartCoroutine(Forever(&releasedByInactive));
    RoutineId id = c->StartCoroutine(Forever(&releasedByStop));
    Frames(2);
    Object::Destroy(a->gameObject());
    b->gameObject()->SetActive(false);
    c->StopCoroutine(id);
    Frames(2);
    EXPECT_TRUE(releasedByDestroy);
    EXPECT_TRUE(releasedByInactive);
    EXPECT_TRUE(releasedByStop);
}

TEST_F(RoutineTest, InvokeAfterDelayAndCancel) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    int called = 0, cancelled = 0;
    h->Invoke([&] { ++called; }, 1.0f);
    h->Invoke([&] { ++cancelled; }, 1.0f, "later");
    EXPECT_TRUE(h->IsInvoking());
    // Cancels by name, so the unnamed call stays pending and must still fire between frames 59 and
    // 61.
    h->CancelInvoke("later");
    Frames(59);
    EXPECT_EQ(called, 0);
    Frames(2);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(h->IsInvoking());
}
