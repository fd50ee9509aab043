/*
 * Checks when component hooks run, and when objects and components really go away. A probe
 * component counts its hooks and writes them to a log shared through a global pointer, which the
 * fixture sets for the length of a test. Tests change the hierarchy, advance whole frames, then
 * compare counts, log order and weak references. Creation, activation and enabling act at once,
 * while Start, updates and destruction need a frame to run.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {
// Points at the running test's log. While it is null, probes still count their hooks but record
// nothing.
std::vector<std::string>* g_log = nullptr;

// Counts and records its hooks.
class Probe : public Component {
public:
    // Read each time a hook runs. A tag set after AddComponent therefore misses the Awake and
    // OnEnable of an active object, which are logged as "p".
    std::string tag = "p";
    int awake = 0, enable = 0, start = 0, update = 0, late = 0, disable = 0, destroy = 0;
    void Rec(const char* hook) {
        if (g_log) g_log->push_back(tag + ":" + hook);
    }

protected:
    void Awake() override { ++awake, Rec("Awake"); }
    void OnEnable() override { ++enable, Rec("OnEnable"); }
    void Start() override { ++start, Rec("Start"); }
    void Update() override { ++update, Rec("Update"); }
    void LateUpdate() override { ++late, Rec("LateUpdate"); }
    void OnDisable() override { ++disable, Rec("OnDisable"); }
    void OnDestroy() override { ++destroy, Rec("OnDestroy"); }
};

// Adds one probe to its own object from inside Update, while the engine is going through its
// updates. The null check keeps later frames from adding more.
class Spawner : public Component {
public:
    Probe* spawned = nullptr;

protected:
    void Update() override {
        if (!spawned) spawned = gameObject()->AddComponent<Probe>();
    }
};
}  // namespace

class LifecycleTest : public EngineTest {
protected:
    std::vector<std::string> log;
    void SetUp() override {
        EngineTest::SetUp();
        g_log = &log;
    }
    // The pointer is cleared only after the base teardown, so hooks that run during it still find
    // a live log.
    void TearDown() override {
        EngineTest::TearDown();
        g_log = nullptr;
    }
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
    auto* go = GameObject::Create("obj");
    auto* p = go->AddComponent<Probe>();
    // Awake and OnEnable run at once, Start waits for the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    Frames(2);
    EXPECT_EQ(p->start, 1);
    EXPECT_EQ(p->update, 2);
    EXPECT_EQ(p->late, 2);
    // Entries 0 and 1 are Awake and OnEnable. Start, Update and LateUpdate follow within the first
    // frame, so a component's first Update does not wait a frame after Start.
    EXPECT_EQ(log[2], "p:Start");
    EXPECT_EQ(log[3], "p:Update");
    EXPECT_EQ(log[4], "p:LateUpdate");

    go->SetActive(false);
    Frames(1);
    EXPECT_EQ(p->disable, 1);
    EXPECT_EQ(p->update, 2) << "inactive objects do not update";
    // Enabling again takes effect without a frame. Awake belongs to the first activation only and
    // stays at 1.
    go->SetActive(true);
    EXPECT_EQ(p->enable, 2);
    EXPECT_EQ(p->awake, 1);

    Object::Destroy(go);
    EXPECT_TRUE(go->IsAlive()) << "destruction waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(log.back(), "p:OnDestroy");
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivationAndUpdatesKeepCreationOrder) {
    auto* parent = GameObject::Create("parent");
    // Switched off before the child exists, so the child has never been active in the hierarchy
    // when its probe is added.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", &parent->transform());
    auto* a = child->AddComponent<Probe>();
    a->tag = "a";
    EXPECT_EQ(a->awake, 0) << "an inactive hierarchy defers Awake";
    // This probe wakes before "a" does, though it was created later. That separates the two
    // possible orders: updates sorted by Awake would put "b" first.
    auto* b = GameObject::Create("other")->AddComponent<Probe>();
    b->tag = "b";
    parent->SetActive(true);
    EXPECT_EQ(a->awake, 1);
    log.clear();
    Frames(1);
    // Both start, then update in creation order (a was created first).
    std::vector<std::string> updates;
    for (auto& l : log)
        if (l.find("Update") != std::string::npos && l.find("Late") == std::string::npos) updates.push_back(l);
    EXPECT_EQ(updates, (std::vector<std::string>{"a:Update", "b:Update"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* go = GameObject::Create("spawner");
    auto* s = go->AddComponent<Spawner>();
    Frames(1);
    ASSERT_NE(s->spawned, nullptr);
    // The probe was added in the middle of this frame's updates and must sit out the rest of it.
    // Start and the first Update both come in the next frame.
    EXPECT_EQ(s->spawned->update, 0);
    Frames(1);
    EXPECT_EQ(s->spawned->start, 1);
    EXPECT_EQ(s->spawned->update, 1);
}

TEST_F(LifecycleTest, DisablingComponentAndDestroyingChildren) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", &root->transform());
    auto* p = child->AddComponent<Probe>();
    // The references turn false once their target is destroyed, so they can be tested after the
    // frame in which the raw pointers become invalid.
    Ref<GameObject> childRef(child);
    Ref<Probe> probeRef(p);
    Frames(1);
    p->SetEnabled(false);
    EXPECT_EQ(p->disable, 1);
    Frames(1);
    EXPECT_EQ(p->update, 1);
    p->SetEnabled(true);

    Object::Destroy(root);
    Frames(1);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(probeRef);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    auto* go = GameObject::Create("obj");
    auto* p = go->AddComponent<Probe>();
    Ref<Probe> ref(p);
    Object::Destroy(p);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(go->IsAlive());
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroy) {
    auto* go = GameObject::Create("obj");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.5f);
    // At 1/60 s a frame, half a second is 30 frames. Checking after 29 and after 31 leaves out the
    // frame on the boundary, where rounding could decide either way.
    Frames(29);
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, LookupsOverHierarchyAndScenes) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", &root->transform());
    auto* leaf = GameObject::Create("leaf", &mid->transform());
    auto* p = leaf->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), p);
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), p);
    EXPECT_EQ(root->Find("mid/leaf"), leaf);
    EXPECT_EQ(FindObjectOfType<Probe>(), p);
    // The leaf itself stays active; its inactive parent is enough to hide the probe from lookups.
    // Passing true includes inactive objects.
    mid->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Probe>(true), p);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), p);
}

TEST_F(LifecycleTest, ComponentsByRegisteredName) {
    ComponentRegistry::Register<Probe>("Probe");
    auto* go = GameObject::Create("obj");
    Component* c = go->AddComponentByName("Probe");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeName(), "Probe");
    EXPECT_NE(dynamic_cast<Probe*>(c), nullptr);
    LogCapture cap;
    EXPECT_EQ(go->AddComponentByName("NoSuchThing"), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Unknown component type: NoSuchThing"));
}

TEST_F(LifecycleTest, QuitEventReachesComponentsAndListeners) {
    struct Quitter : Component {
        int quits = 0;
        void OnApplicationQuit() override { ++quits; }
    };
    auto* q = GameObject::Create("q")->AddComponent<Quitter>();
    int listener = 0;
    eng->AddQuitListener([&] { ++listener; });
    backend->RequestQuit();
    EXPECT_FALSE(eng->Frame());
    // However often the quit is raised, each component and listener hears of it once, so both
    // counters end at 1.
    eng->RaiseQuit();
    eng->RaiseQuit();
    EXPECT_EQ(q->quits, 1);
    EXPECT_EQ(listener, 1);
}

TEST_F(LifecycleTest, AThrowingComponentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("bad data"); }
    };
    // Created first, so it updates first: its exception comes before the probe's turn in each of
    // the two frames, and the probe must still reach two updates.
    GameObject::Create("broken")->AddComponent<Thrower>();
    auto* after = GameObject::Create("fine")->AddComponent<Probe>();
    LogCapture cap;
    Frames(2);
    EXPECT_EQ(after->update, 2);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Update of broken failed: bad data"));
}
