/*
 * Checks how long-lived single objects come into being, are found again and go away. Plain
 * singletons register when constructed and are cleared through a registry, while the inner kinds
 * are made by the first Instance() call, the component kind adopting one that is already in the
 * scene. The later tests run inside an engine fixture, where quitting, focus and pause reach the
 * objects through the running engine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../engine/EngineFixture.h"
#include "app/ApplicationStateChecker.h"
#include "app/InnerMonoSingleton.h"
#include "app/InnerSingleton.h"
#include "app/InternetMgr.h"
#include "app/SingletonMgr.h"
#include "engine/core/FindObject.h"
#include "engine/system/Device.h"

using namespace game;

namespace {
// Shared by both services and outlives a test, so a test that reads it has to empty it first.
std::vector<std::string> g_cleared;

struct ServiceA : Singleton<ServiceA> {
    // The letter is noted before the base class clears the instance, so the list shows the order
    // in which the registry made its calls.
    void ClearSingleton() override {
        g_cleared.push_back("A");
        Singleton<ServiceA>::ClearSingleton();
    }
};
struct ServiceB : Singleton<ServiceB> {
    void ClearSingleton() override {
        g_cleared.push_back("B");
        Singleton<ServiceB>::ClearSingleton();
    }
};

struct Counter : InnerSingleton<Counter> {
    // Counted per object: 1 after two Instance() calls means the second call neither built nor
    // initialised anything again.
    int inits = 0;
    void InitSingleton() override { ++inits; }
};

struct Watcher : InnerMonoSingleton<Watcher> {
    int inits = 0;
    void InitSingleton() override { ++inits; }
};
}  // namespace

TEST(SingletonTest, RegistryClearsInReverseOrderAndRepeatIsLogged) {
    g_cleared.clear();
    SingletonMgr mgr;
    EXPECT_EQ(SingletonMgr::singleton(), &mgr);
    EXPECT_EQ(ServiceA::singleton(), nullptr) << "nothing is created on access";
    ServiceA a;
    ServiceB b;
    mgr.AddSingleton(&a);
    mgr.AddSingleton(&b);
    mgr.ClearAddReleases();
    EXPECT_EQ(g_cleared, (std::vector<std::string>{"B", "A"}));
    // The object a is still alive on the stack here; clearing only takes away its registration.
    // That leaves the place empty for the next ServiceA.
    EXPECT_EQ(ServiceA::singleton(), nullptr);
    EXPECT_TRUE(mgr.singletons.empty());

    engine::LogCapture cap;
    ServiceA first;
    ServiceA second;
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "ServiceA repeat s_singleton error!"));
    EXPECT_EQ(ServiceA::singleton(), &second) << "the newer object becomes the instance";
}

TEST(SingletonTest, InnerSingletonCreatedOnceOnFirstAccess) {
    // The instance is static and could be left from earlier use; dropping it makes the next line a
    // true first access.
    Counter::ResetInstanceForTests();
    Counter& c = Counter::Instance();
    EXPECT_EQ(&Counter::Instance(), &c);
    EXPECT_EQ(c.inits, 1);
}

class MonoSingletonTest : public EngineTest {};

TEST_F(MonoSingletonTest, ExistingComponentIsFoundInsteadOfCreated) {
    auto* go = engine::GameObject::Create("Existing");
    auto* w = go->AddComponent<Watcher>();
    EXPECT_EQ(Watcher::Instance(), w);
    auto* second = engine::GameObject::Create("Second")->AddComponent<Watcher>();
    EXPECT_EQ(Watcher::Instance(), w) << "a second component stays unregistered";
    EXPECT_EQ(second->inits, 0);
}

TEST_F(MonoSingletonTest, CreatedWhenMissingAndNullWhileQuitting) {
    Watcher* w = Watcher::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gameObject()->name, "[Singleton]Watcher");
    EXPECT_EQ(w->inits, 1);
    // Destroyed with its scene object: the next access makes a new one.
    engine::Object::DestroyImmediate(w->gameObject());
    Watcher* again = Watcher::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), 0);
    eng->RaiseQuit();
    EXPECT_EQ(Watcher::Instance(), nullptr);
}

// One registration at a time holds a quit listener: a singleton made and destroyed once per battle
// leaves none behind, and the one alive still clears itself when the application quits.
TEST_F(MonoSingletonTest, EachRegistrationTakesItsQuitListenerWithIt) {
    // Compared against a starting count, because the engine may already have listeners of its own.
    const size_t before = eng->QuitListenerCount();
    for (int battle = 0; battle < 5; ++battle) {
        Watcher* w = Watcher::Instance();
        ASSERT_NE(w, nullptr);
        // A listener left behind by the first pass would make this before + 2 on the second.
        EXPECT_EQ(eng->QuitListenerCount(), before + 1) << "battle " << battle;
        engine::Object::DestroyImmediate(w->gameObject());
    }
    EXPECT_EQ(eng->QuitListenerCount(), before);
    ASSERT_NE(Watcher::Instance(), nullptr);
    eng->RaiseQuit();
    // HasInstance() is asked because Instance() returns null during a quit anyway and could not
    // show that the registration was cleared.
    EXPECT_FALSE(Watcher::HasInstance());
}

TEST_F(MonoSingletonTest, ApplicationStateCheckerRelaysFocusAndPause) {
    auto* checker = ApplicationStateChecker::Instance();
    ASSERT_NE(checker, nullptr);
    std::vector<bool> focus, pause;
    auto hf = checker->funcOnAppFocusChange.Add([&](bool f) { focus.push_back(f); });
    checker->funcOnAppPauseChange.Add([&](bool p) { pause.push_back(p); });
    backend->SetFocus(false);
    backend->SetPause(true);
    Frames(1);
    EXPECT_FALSE(checker->isFocus());
    EXPECT_TRUE(checker->isPause());
    // Removed before focus comes back, so the list must stay at the single false; a handler that
    // was still attached would add true.
    checker->funcOnAppFocusChange.Remove(hf);
    backend->SetFocus(true);
    Frames(1);
    EXPECT_EQ(focus, (std::vector<bool>{false}));
    EXPECT_EQ(pause, (std::vector<bool>{true}));
    // It survives scene loads.
    engine::SceneManager::RegisterScene("Other", [](engine::Scene&) {});
    engine::SceneManager::LoadSceneAsync("Other");
    Frames(2);
    EXPECT_EQ(ApplicationStateChecker::Instance(), checker);
}

TEST_F(MonoSingletonTest, InternetMgrReportsAChangeOnceOnTheNextPoll) {
    engine::Device::SetNetworkAvailable(true);
    InternetMgr mgr;
    mgr.Init(1.0f);
    EXPECT_TRUE(mgr.curState);
    std::vector<bool> changes;
    mgr.funcOnNetworkStateChange.Add([&](bool c) { changes.push_back(c); });
    auto tick = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            eng->Frame();
            // The manager is a local object that no scene updates, so it is driven by hand after
            // each frame.
            mgr.Update();
        }
    };
    tick(90);
    EXPECT_TRUE(changes.empty()) << "a steady state calls nobody";
    engine::Device::SetNetworkAvailable(false);
    tick(90);
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    // The network is still off, so further polls see the same state and must not report it again.
    tick(120);
    EXPECT_EQ(changes.size(), 1u);
    // Network availability is set on Device itself, not on this fixture, and would otherwise stay
    // off for later tests.
    engine::Device::ResetForTests();
}
