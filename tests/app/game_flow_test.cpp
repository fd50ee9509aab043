// The whole game as a first-time player meets it, headless: boot, the login window, song 1, the start
// press, a played stretch of the song, a failure, giving up the revive, the result and back to the menu;
// and the loading bar that waits for the song's music inside a frame, so headless frames never depend on it.
#include <thread>
#include <chrono>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "../engine/EngineFixture.h"
#include "app/DataMonitorCenter.h"
#include "game/Config.h"
#include "game/GameMain.h"
#include "game/GameRoot.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/BattleScoreCollector.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Button.h"
#include "engine/system/Paths.h"
#include "progress/PlayerDataMgr.h"
#include "progress/StageData.h"
#include "resources/BResources.h"
#include "resources/InstallCheck.h"
#include "resources/PackagePrefetch.h"
#include "ui/windows/BattleEndUI.h"
#include "ui/windows/BattleLoading.h"
#include "ui/windows/BattleReliveUI.h"
#include "ui/windows/UIMgr.h"

using namespace game;

namespace {

constexpr int SCREEN_W = 720;
constexpr int SCREEN_H = 1280;

engine::GameObject* FindActiveDescendant(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->children()) {
        if (child->name == name && child->activeInHierarchy()) return child.get();
        if (auto* found = FindActiveDescendant(child.get(), name)) return found;
    }
    return nullptr;
}

bool WindowOpen(const std::string& name) {
    UIMgr* ui = UIMgr::singleton();
    return ui && ui->Find(name) != nullptr;
}

class GameFlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
        BResources::Reset();
        RegisterGameComponents();
        RegisterGameScenes();
    }
    void TearDown() override {
        BResources::Reset();
        EngineTest::TearDown();
    }
    void Boot() {
        auto* root = engine::GameObject::Create("GameMain");
        root->AddComponent<Config>()->ArtRoot = AssetLoadPath::StreamingAsset;
        root->AddComponent<GameMain>();
        // The shipped files are hashed on a worker thread; the start-up goes on once they are.
        InstallCheck::Join();
    }
    // Runs frames until `done` holds; false when it did not within `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        // The frames run on a simulated clock, but start-up also waits on real time (the worker that
        // checks the shipped packages, a local server), which a busy machine slows: keep stepping,
        // giving the other threads time, for up to a minute before calling the wait failed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // A press and release at a pixel position (origin bottom left).
    void Tap(engine::Vector2 pos) {
        backend->TouchDown(0, pos);
        Frames(1);
        backend->TouchUp(0);
        Frames(1);
    }
    static BattleMainController* Battle() { return engine::FindObjectOfType<BattleMainController>(); }
    static BattleState StateOf(BattleMainController* b) { return b ? b->GetState() : BattleState::Default; }
};

// Headless frames must play out the same however long the song's music takes to decode on its
// worker: the frame after the loading bar fills enters the battle, waiting inside it for the worker.
TEST_F(GameFlowTest, HeadlessTheFrameAfterTheLoadingBarFillsEntersHoweverLongTheDecodeTakes) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> reached{false};
    };
    auto gate = std::make_shared<Gate>();
    PackagePrefetch::SetSoundDecoderForTests([gate](const std::string& name, const std::string& bytes) {
        gate->reached = true;
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        return engine::AudioClip::LoadMemory(name, bytes.data(), bytes.size());
    });
    auto openGate = [gate] {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->opened.notify_all();
    };
    struct Cleanup {
        std::function<void()> open;
        ~Cleanup() {
            open();
            PackagePrefetch::SetSoundDecoderForTests({});
        }
    } cleanup{openGate};

    Boot();
    ASSERT_TRUE(RunUntil([] { return UIMgr::singleton() && UIMgr::singleton()->FindUIObject<BattleLoading>("BattleLoading"); }, 60 * 30));
    engine::Ref<BattleLoading> loading(UIMgr::singleton()->FindUIObject<BattleLoading>("BattleLoading"));
    ASSERT_LT(loading->timer, loading->duration);
    // No frame runs until the worker is at the decoder: a full bar would wait for it inside a frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!gate->reached && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gate->reached) << "the music was not decoded by the worker";
    for (int i = 0; i < 60 * 10 && loading.get() && loading->timer < loading->duration; ++i) Frames(1);
    ASSERT_NE(loading.get(), nullptr);
    ASSERT_GE(loading->timer, loading->duration) << "the bar did not fill";
    ASSERT_TRUE(loading->onLoaded) << "the battle was entered before its music was decoded";
    // The worker is still held; it is let go a while after the next frame has begun.
    std::thread opener([openGate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        openGate();
    });
    Frames(1);
    opener.join();
    EXPECT_TRUE(!loading.get() || !loading->onLoaded) << "the frame went by without waiting for the music";
    ASSERT_TRUE(RunUntil([&] { return StateOf(Battle()) == BattleState::Prepare; }, 60 * 30))
        << "battle state: " << BattleStateName(StateOf(Battle()));
}

TEST_F(GameFlowTest, FirstTimePlayerPlaysSongOneFailsGivesUpAndReturnsToTheMenu) {
    Boot();
    Frames(2);
    EXPECT_TRUE(WindowOpen("LoginUI")) << "the login window shows while the game loads";

    // A first-time player goes straight into song 1 through the loading scene.
    bool sawLoading = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (engine::SceneManager::ActiveSceneName() == "BattleLoading" || WindowOpen("BattleLoading"))
                sawLoading = true;
            return engine::SceneManager::ActiveSceneName() == "BattleScene";
        },
        60 * 30))
        << "active scene: " << engine::SceneManager::ActiveSceneName();
    EXPECT_TRUE(sawLoading) << "the battle loading step was skipped";
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 1);

    // The battle loads its chart and waits for the start tile.
    ASSERT_TRUE(RunUntil([&] { return StateOf(Battle()) == BattleState::Prepare; }, 60 * 30))
        << "battle state: " << BattleStateName(StateOf(Battle()));
    BattleMainController* battle = Battle();
    ASSERT_NE(battle, nullptr);
    EXPECT_FALSE(battle->Halted());
    BattleRunController* run = battle->RunController();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->IsHeadNodeValid());
    BattleNodeBase* startTile = run->GetNode(run->GetHeadNodeIndex());
    ASSERT_NE(startTile, nullptr);
    ASSERT_EQ(startTile->Type(), PlayNodeType::Start);
    ASSERT_FALSE(startTile->NodeData->blocks.empty());

    // Tap the start tile where it stands on the screen: its lane, halfway up its height.
    const int32_t lane = startTile->NodeData->blocks.front().trackId;
    const float normY = run->ConvertToNormalizeY((startTile->Start + startTile->End) * 0.5f);
    ASSERT_GT(normY, 0.0f);
    ASSERT_LT(normY, 1.0f);
    const engine::Vector2 startPos{BattleNodeBase::LaneCentre(lane) * SCREEN_W, normY * SCREEN_H};
    Tap(startPos);
    ASSERT_TRUE(RunUntil([&] { return battle->GetState() == BattleState::Run; }, 60 * 10))
        << "battle state after the start press: " << BattleStateName(battle->GetState());
    ASSERT_NE(battle->AudioManager(), nullptr);
    ASSERT_NE(battle->AudioManager()->Source(), nullptr) << "the battle has no song to play";
    EXPECT_TRUE(battle->AudioManager()->IsPlaying());
    EXPECT_TRUE(battle->AudioManager()->Source()->isPlaying());

    // Let automatic play carry the song through its first loop: every tile is played, the field
    // rolls on to the end, and the chart starts over faster.
    battle->t_auto = true;
    bool failed = false;
    auto notFailed = [&](const std::function<bool()>& done) {
        return [&, done] {
            const BattleState s = battle->GetState();
            if (s == BattleState::Error || s == BattleState::Miss || s == BattleState::Die) failed = true;
            return failed || done();
        };
    };
    ASSERT_TRUE(RunUntil(notFailed([&] { return battle->GetState() == BattleState::EndToStart; }), 60 * 600));
    ASSERT_FALSE(failed) << "automatic play failed in state " << BattleStateName(battle->GetState()) << " at tile "
                         << run->GetHeadNodeIndex();
    EXPECT_EQ(run->GetHeadNodeIndex(), run->NodeCount()) << "the loop ended before its last tile";
    ASSERT_TRUE(RunUntil(notFailed([&] { return battle->loopCount >= 1; }), 60 * 10));
    ASSERT_FALSE(failed);
    BattleScoreCollector* score = battle->ScoreCollector();
    ASSERT_NE(score, nullptr);
    EXPECT_GT(score->Score(), 0);
    EXPECT_GT(score->Combo(), 0);
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("Score"), score->Score());
    EXPECT_EQ(DataMonitorCenter::Instance().GetAs<int>("Combo"), score->Combo());

    // Back in the run, stop playing: the next tile passes the judge line and the battle is lost.
    ASSERT_TRUE(RunUntil([&] { return battle->GetState() == BattleState::Run; }, 60 * 10));
    battle->t_auto = false;
    ASSERT_TRUE(RunUntil([&] { return WindowOpen("BattleReliveUI"); }, 60 * 20))
        << "no revive offer; battle state " << BattleStateName(battle->GetState());
    EXPECT_EQ(battle->GetState(), BattleState::Die);

    // Give up the revive with its close button.
    auto* relive = UIMgr::singleton()->FindUIObject<BattleReliveUI>("BattleReliveUI");
    ASSERT_NE(relive, nullptr);
    ASSERT_NE(relive->endBtn.get(), nullptr) << "the revive window has no give-up button";
    const int finalScore = score->Score();
    relive->endBtn->onClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return WindowOpen("BattleEndUI"); }, 60 * 5))
        << "no result window; battle state " << BattleStateName(battle->GetState());
    EXPECT_EQ(battle->GetState(), BattleState::End);
    EXPECT_FALSE(WindowOpen("BattleReliveUI"));
    const StageData* stage = PlayerDataMgr::singleton()->GetStageData(1);
    ASSERT_NE(stage, nullptr) << "song 1 has no stage record after its result";
    EXPECT_EQ(stage->finishTimes, 1);
    EXPECT_EQ(stage->maxScore, finalScore);

    // The result window's menu button leads back to the main scene.
    auto* end = UIMgr::singleton()->FindUIObject<BattleEndUI>("BattleEndUI");
    ASSERT_NE(end, nullptr);
    engine::GameObject* mainBtn = FindActiveDescendant(end->gameObject(), "MainBtn");
    ASSERT_NE(mainBtn, nullptr) << "the result window shows no menu button";
    auto* button = mainBtn->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    button->onClick.Invoke();
    ASSERT_TRUE(RunUntil(
        [&] { return engine::SceneManager::ActiveSceneName() == "MainScene" && WindowOpen("MainUI"); }, 60 * 30))
        << "active scene: " << engine::SceneManager::ActiveSceneName();
}

}  // namespace
