/*
 * Checks that asking for a scene only queues the load and that a later frame carries it out. The
 * tests register a builder under a name, ask for it, then step the engine with Frames and compare
 * flags and frame numbers set by the callbacks. Ref handles taken before the load tell afterwards
 * which objects were destroyed.
 */
#include "EngineFixture.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

class SceneTest : public EngineTest {};

TEST_F(SceneTest, LoadCompletesOnALaterFrameAndReplacesTheOldScene) {
    int built = 0;
    SceneManager::RegisterScene("Battle", [&](Scene& s) {
        ++built;
        GameObject::Create("BattleRoot");
        EXPECT_EQ(&s, Scene::Active());
    });
    auto* old = GameObject::Create("MenuRoot");
    Ref<GameObject> oldRef(old);
    auto* kept = GameObject::Create("Root");
    kept->DontDestroyOnLoad();
    Ref<GameObject> keptRef(kept);

    bool loaded = false;
    int loadedFrame = -1;
    auto op = SceneManager::LoadSceneAsync("Battle", [&] {
        loaded = true;
        loadedFrame = Time::frameCount();
    });
    int askedFrame = Time::frameCount();
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(built, 0);
    Frames(1);
    EXPECT_TRUE(loaded);
    EXPECT_GT(loadedFrame, askedFrame);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Battle");
    EXPECT_FALSE(oldRef) << "objects of the old scene are destroyed";
    EXPECT_TRUE(keptRef) << "objects kept across loads survive";
    // The kept object is not among the new scene's roots, so the size is 1 although "Root" is
    // still alive.
    ASSERT_EQ(Scene::Active()->roots().size(), 1u);
    EXPECT_EQ(Scene::Active()->roots()[0]->name, "BattleRoot");
}

TEST_F(SceneTest, LoadAskedDuringAFrameCompletesInTheNextOne) {
    struct Asker : Component {
        bool asked = false;
        int doneFrame = -1;
        void Update() override {
            if (!asked) {
                asked = true;
                SceneManager::LoadSceneAsync("Next", [this] { doneFrame = Time::frameCount(); });
            }
        }
    };
    SceneManager::RegisterScene("Next", [](Scene&) {});
    auto* keeper = GameObject::Create("keeper");
    // The done callback captures the component's this, so its object has to outlive the load.
    keeper->DontDestroyOnLoad();
    auto* a = keeper->AddComponent<Asker>();
    Frames(1);
    EXPECT_EQ(a->doneFrame, -1);
    Frames(1);
    // Frame 1 runs Update and queues the load, frame 2 completes it.
    EXPECT_EQ(a->doneFrame, 2);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndLeavesTheSceneAlone) {
    LogCapture cap;
    auto* obj = GameObject::Create("stay");
    Ref<GameObject> ref(obj);
    // Even a failed load must finish, or code waiting on isDone would hang.
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(cap.ContainsSubstring("Nowhere"));
}
