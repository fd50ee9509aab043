/*
 * Boots the GameMain root on the shipped content and checks what start-up does: the services it
 * registers, the quality step it takes up, the folder it reads from, and whether the player lands
 * in song 1 or in the main scene. Boot builds the root and sets its hooks, then the tests step
 * frames to let Start, the table load and the delayed entry into the game happen. A recording
 * window layer sits between the root and the real window manager, so tests can look at the
 * requests as well as their results. Singletons, preferences and the static quality level are
 * shared state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../engine/EngineFixture.h"
#include "app/InternetMgr.h"
#include "app/SingletonMgr.h"
#include "game/Config.h"
#include "game/GameMain.h"
#include "game/GameRoot.h"
#include "game/InternalPushMgr.h"
#include "battle_view/QualitySetter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "progress/PlayerDataMgr.h"
#include "resources/BResources.h"
#include "resources/InstallCheck.h"
#include "resources/ResourceMgr.h"
#include "tables/TableMgr.h"
#include "ui/windows/UIAdapters.h"
#include "ui/windows/UIMgr.h"

using namespace game;

namespace {
// Records what the start-up asks of the windows and passes it on to the real window manager.
struct FakeWindows : IRootWindows {
    // Names in the order they were asked for. Each is recorded before it is passed on, so an Open
    // made from inside the real one would still come after its cause.
    std::vector<std::string> opened;
    // Pairs of done and total, one for each report.
    std::vector<std::pair<int, int>> progress;
    int updates = 0;
    // The real windows still open and update, because the later start-up steps run through them.
    UIRootWindows real;
    void Update() override {
        ++updates;
        real.Update();
    }
    void Open(const std::string& name) override {
        opened.push_back(name);
        real.Open(name);
    }
    void SetLoginProgress(int done, int total) override {
        progress.push_back({done, total});
        real.SetLoginProgress(done, total);
    }
};

// Boots the root on the shipped content with a private progress folder.
class GameMainTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
        BResources::Reset();
        RegisterGameComponents();
        RegisterGameScenes();
    }
    // Undoes SetUp in reverse: the resources are reset while the engine fixture is still up.
    void TearDown() override {
        BResources::Reset();
        EngineTest::TearDown();
    }
    // Without a check, GameMain keeps whatever version check it has by default. No frame has run
    // when this returns, so a test that needs Start or anything later must step Frames itself.
    GameMain* Boot(AssetLoadPath artRoot, VersionCheckFn check = {}) {
        auto* root = engine::GameObject::Create("GameMain");
        auto* config = root->AddComponent<Config>();
        config->ArtRoot = artRoot;
        // The root reads its settings in Awake; the hooks must be set before Start.
        auto* gm = root->AddComponent<GameMain>();
        gm->SetWindows(&windows);
        if (check) gm->SetVersionCheck(std::move(check));
        // The shipped files are hashed on a worker thread; the start-up goes on once they are.
        InstallCheck::Join();
        return gm;
    }
    // The root is given a pointer to this, so it has to outlive the root; as a fixture member it
    // is still there during TearDown.
    FakeWindows windows;
};
}  // namespace

TEST_F(GameMainTest, ServicesAreRegisteredInOrderAfterTheRegistry) {
    // No frame is stepped in this test: the services and the frame rate must be in place as soon
    // as Boot returns.
    GameMain* gm = Boot(AssetLoadPath::StreamingAsset);
    ASSERT_EQ(GameMain::singleton, gm);
    // A copy, since reading a stack means popping it and the registry still needs its own. The
    // last service registered comes off first, so inserting each at the front restores the order:
    // C, B, A comes out as A, B, C.
    auto stack = SingletonMgr::singleton()->singletons;
    std::vector<ISingleton*> order;
    while (!stack.empty()) {
        order.insert(order.begin(), stack.top());
        stack.pop();
    }
    // Stops the test on a wrong count, as the indexes up to 8 below would run past the end of a
    // shorter list.
    ASSERT_EQ(order.size(), 9u) << "SingletonMgr is not on its own stack";
    EXPECT_EQ(order[0], InternetMgr::singleton());
    EXPECT_EQ(order[2], static_cast<ISingleton*>(ResourceMgr::singleton()));
    EXPECT_EQ(order[5], TableMgr::singleton());
    EXPECT_EQ(order[6], PlayerDataMgr::singleton());
    EXPECT_EQ(order[7], UIMgr::singleton());
    EXPECT_EQ(order[8], InternalPushMgr::singleton());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

TEST_F(GameMainTest, LaunchStartsAtTheStoredQualityStep) {
    struct Case {
        int stored;  // -1: nothing stored
        // A stored step is used only while no level is set: with nothing stored, -1 stays -1; a
        // stored 2 replaces -1; a stored 1 leaves a level of 3 alone.
        int before, after;
    } cases[] = {{-1, -1, -1}, {2, -1, 2}, {1, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored < 0) engine::Preferences::DeleteKey("GameQuality");
        else engine::Preferences::SetInt("GameQuality", c.stored);
        QualitySetter::level = c.before;
        GameMain* gm = Boot(AssetLoadPath::StreamingAsset);
        EXPECT_EQ(QualitySetter::level, c.after);
        // Destroyed at once, so the next case boots a new root instead of a second one beside
        // this.
        engine::Object::DestroyImmediate(gm->gameObject());
    }
    // The level is static and would carry over into later tests.
    QualitySetter::level = -1;
    engine::Preferences::DeleteKey("GameQuality");
}

TEST_F(GameMainTest, FirstTimePlayerGoesStraightIntoSongOne) {
    Boot(AssetLoadPath::StreamingAsset);
    Frames(2);
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"LoginUI"}));
    EXPECT_EQ(windows.progress, (std::vector<std::pair<int, int>>{{1, 1}})) << "no version check without Persistent";
    ASSERT_NE(TableMgr::singleton()->GetMusicTable().GetItemByID(1), nullptr) << "tables load from the packages";
    // EnterGame runs one second after the tables are in; the loading window then fills its bar.
    Frames(70);
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 1);
    // Stops at the frame where the stage is entered, or after 600; the check below then reports a
    // stage that was never entered.
    for (int i = 0; i < 600 && PlayerDataMgr::singleton()->EnterStageFrom.empty(); ++i) Frames(1);
    EXPECT_EQ(PlayerDataMgr::singleton()->EnterStageFrom, "First");
    Frames(5);
    EXPECT_NE(engine::SceneManager::ActiveSceneName(), "MainScene");
}

TEST_F(GameMainTest, ReturningPlayerGoesToTheMainScene) {
    GameMain* gm = Boot(AssetLoadPath::StreamingAsset);
    // The manifest answers on a later frame; the song table is there before EnterGame runs.
    for (int i = 0; i < 10 && !TableMgr::singleton()->GetMusicTable().GetItemByID(1); ++i) Frames(1);
    // Entering song 1 gives the player a stage record, which is what makes this a returning
    // player. It has to happen before EnterGame runs, which is why the wait above is at most 10
    // frames, well within the one-second delay.
    ASSERT_TRUE(PlayerDataMgr::singleton()->EnterStage(1));
    ASSERT_NE(PlayerDataMgr::singleton()->GetStageData(1), nullptr);
    Frames(72);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene");
    // Only the latest window counts here, since the login window was opened earlier in the same
    // list.
    EXPECT_EQ(windows.opened.back(), "MainUI");
    EXPECT_EQ(gm->resourceRoot(), engine::Paths::streamingAssetsPath());
}

TEST_F(GameMainTest, PersistentRunsTheVersionCheckAndStartsEvenWhenItFails) {
    std::vector<std::string> calls;
    Boot(AssetLoadPath::Persistent, [&](const std::string& server, const std::string& builtIn,
                                        const std::string& local, std::function<void(int, int)>,
                                        std::function<void(const std::string&)> onError) {
        // The check fails inside the call itself and reports no progress, so start-up has to carry
        // on from the error callback alone.
        calls.push_back(builtIn + "|" + local);
        onError("server down");
    });
    Frames(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], engine::Paths::streamingAssetsPath() + "|" + engine::Paths::persistentDataPath());
    EXPECT_TRUE(windows.progress.empty());
    EXPECT_NE(TableMgr::singleton()->GetMusicTable().GetItemByID(1), nullptr)
        << "packages are found in the shipped folder behind the empty writable one";
}

TEST_F(GameMainTest, ResourceRootFollowsArtRoot) {
    // No root is booted: the choice depends only on the config and the editor flag passed in.
    Config c;
    struct Case {
        AssetLoadPath root;
        std::string custom;
        bool editor;
        std::string expected;
    };
    const std::string persistent = engine::Paths::persistentDataPath();
    const std::string streaming = engine::Paths::streamingAssetsPath();
    // Editor gives an empty root inside the editor and the writable folder outside it. A custom
    // root replaces the shipped folder under StreamingAsset but is ignored under Persistent, where
    // /x has no effect. The value 7 is none of the named roots and gives an empty path.
    for (const Case& k : std::vector<Case>{
             {AssetLoadPath::Editor, "", true, ""},
             {AssetLoadPath::Editor, "", false, persistent},
             {AssetLoadPath::Persistent, "/x", false, persistent},
             {AssetLoadPath::StreamingAsset, "", false, streaming},
             {AssetLoadPath::StreamingAsset, "/custom/root", false, "/custom/root"},
             {static_cast<AssetLoadPath>(7), "", false, ""},
         }) {
        c.ArtRoot = k.root;
        c.CustomArtRoot = k.custom;
        EXPECT_EQ(GameMain::ChooseResourceRoot(c, k.editor), k.expected) << static_cast<int>(k.root);
    }
}

TEST_F(GameMainTest, DrivesTheServicesEveryFrame) {
    Boot(AssetLoadPath::StreamingAsset);
    Frames(10);
    // Boot steps no frames, so ten frames mean exactly ten updates, the first frame included.
    EXPECT_EQ(windows.updates, 10);
    EXPECT_TRUE(InternalPushMgr::singleton()->BannerIsInit);
}
