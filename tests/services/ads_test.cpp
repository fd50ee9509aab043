// The rewarded-advert service over the desktop video stand-in: what requesters hear, when the game's
// sound is off, and the failures.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/core/Scene.h"
#include "services/AdsMgr.h"
#include "services/ServicesTestUtil.h"

using engine::AudioListener;
using engine::RewardedVideoSdk;
using game::AdsCallbackArgs;
using game::AdsMgr;
using game::AdsState;
using Outcome = RewardedVideoSdk::TestOutcome;

namespace {

struct Heard {
    AdsState state;
    bool pausedDuringCall;
};

class AdsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetStandIns();
        UseSettings(dataDir, settingsJson);
        mgr = std::make_unique<AdsMgr>();
        mgr->Init();
    }
    void TearDown() override {
        mgr.reset();
        ResetStandIns();
        engine::AndroidSettings::SetPathForTests("");
        EngineTest::TearDown();
    }
    // The callback keeps a reference to `into`, so that vector must outlive the video. The pause
    // flag is read inside the call, which lets a test tell whether the sound came back before or
    // after the requester heard.
    AdsMgr::Callback Recorder(std::vector<Heard>& into) {
        return [&into](AdsCallbackArgs a) { into.push_back({a.adsState, AudioListener::pause()}); };
    }
    static std::vector<AdsState> States(const std::vector<Heard>& h) {
        std::vector<AdsState> out;
        for (auto& x : h) out.push_back(x.state);
        return out;
    }
    // Silenced and Audible are not opposites: a paused listener at volume 1 satisfies neither, so
    // a half-done mute or restore fails both checks.
    static bool Silenced() { return AudioListener::pause() && AudioListener::volume() == 0.0f; }
    static bool Audible() { return !AudioListener::pause() && AudioListener::volume() == 1.0f; }

    std::string settingsJson = R"({"REWARDED_VIDEO_SECONDS": 2})";
    std::unique_ptr<AdsMgr> mgr;
    std::vector<Heard> heard;
};

TEST_F(AdsTest, InitRegistersOnceWithTheManagerObject) {
    EXPECT_TRUE(RewardedVideoSdk::Get().managerPresent());
    EXPECT_TRUE(mgr->isRegistered);
    EXPECT_EQ(RewardedVideoSdk::Get().appKey(), "c3e7b0d2");
    mgr->RegisterAdEvents();  // a second subscription would report every state twice
    // Skip ends the video in the next frame, so one frame gives the whole list. A double
    // subscription would make it four entries instead of two.
    RewardedVideoSdk::Get().SetOutcomeForTests(Outcome::Skip);
    mgr->ShowRewardVideoAD(game::AdsSceneIds::relive, Recorder(heard));
    Frames(1);
    EXPECT_EQ(States(heard), (std::vector<AdsState>{AdsState::Open, AdsState::Close}));
}

TEST_F(AdsTest, NoVideoReadyReportsNotLoadedBeforeReturningAndGivesTheSoundBack) {
    RewardedVideoSdk::Get().SetReadyForTests(false);
    EXPECT_FALSE(mgr->checkRewardedVideoAdIsReady());
    EXPECT_FALSE(mgr->checkRewardedVideoAdIsReady("ignored"));
    mgr->ShowRewardVideoAD(game::AdsSceneIds::unlockSong, Recorder(heard));
    // No frame has run yet, so this entry can only have come from inside the call itself. The
    // three frames further down check that no second report follows.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, AdsState::NotLoaded);
    EXPECT_TRUE(heard[0].pausedDuringCall);  // the sound comes back after the requester has heard
    EXPECT_TRUE(Audible());
    Frames(3);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AdsTest, EndOfTheVideoDecidesBetweenRewardedAndClose) {
    struct Case {
        Outcome outcome;
        AdsState final;
    };
    // Both cases run on the same service. Open is heard inside the show call and the end state one
    // frame later, so each list has exactly two entries.
    for (Case c : {Case{Outcome::WatchToEnd, AdsState::Rewarded}, Case{Outcome::Skip, AdsState::Close}}) {
        SCOPED_TRACE(static_cast<int>(c.final));
        heard.clear();
        RewardedVideoSdk::Get().SetOutcomeForTests(c.outcome);
        mgr->ShowRewardVideoAD(game::AdsSceneIds::relive, Recorder(heard));
        EXPECT_EQ(States(heard), std::vector<AdsState>{AdsState::Open});
        EXPECT_TRUE(Silenced());
        EXPECT_EQ(RewardedVideoSdk::Get().placement(), game::AdsSceneIds::relive);
        Frames(1);
        EXPECT_EQ(States(heard), (std::vector<AdsState>{AdsState::Open, c.final}));
        EXPECT_TRUE(Audible());
    }
}

TEST_F(AdsTest, CountdownRunsOutInRealTimeAndPaysTheReward) {
    eng->timeScale = 0;  // a video runs on while the game's clock is stopped
    engine::LogCapture cap;
    mgr->ShowRewardVideoAD(game::AdsSceneIds::unlockSong, Recorder(heard));
    Frames(60);  // one second of the two
    EXPECT_EQ(States(heard), std::vector<AdsState>{AdsState::Open});
    EXPECT_TRUE(Silenced());
    // 60 + 70 = 130 frames at 60 a second make about 2.17 s, just past the two-second video.
    Frames(70);
    EXPECT_EQ(States(heard), (std::vector<AdsState>{AdsState::Open, AdsState::Rewarded}));
    EXPECT_TRUE(Audible());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "AdsMgr:     rewarded video opening"));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "AdsMgr:     rewarded video rewarded, scene 1"));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "AdsMgr:     rewarded video closed, reward earned: true"));
}

// Unlike a video that was never ready, which gives NotLoaded, a failure at show time leaves the
// requester without any callback. Only the log and the restored sound show it.
TEST_F(AdsTest, VideoThatFailsAfterItWasReadyReportsNothingButGivesTheSoundBack) {
    RewardedVideoSdk::Get().SetOutcomeForTests(Outcome::FailToShow);
    engine::LogCapture cap;
    ASSERT_TRUE(mgr->checkRewardedVideoAdIsReady());
    mgr->ShowRewardVideoAD(game::AdsSceneIds::relive, Recorder(heard));
    Frames(2);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(Audible());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "AdsMgr:     rewarded video failed to show: the video could not be shown"));
}

TEST_F(AdsTest, SecondRequestWhileAVideoIsOpenTakesOverItsEnd) {
    std::vector<Heard> second;
    mgr->ShowRewardVideoAD(game::AdsSceneIds::unlockSong, Recorder(heard));
    mgr->ShowRewardVideoAD(game::AdsSceneIds::relive, Recorder(second));
    // The SDK refuses to show a second video over the first; that failure must not unmute the game
    // while the first is still on screen.
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(Silenced());
    Frames(5);
    // Five frames are far less than two seconds, so the video is still running and closing it by
    // hand counts as ending early. The first requester keeps only its Open; the end goes to the
    // second one's callback.
    RewardedVideoSdk::Get().Close();
    EXPECT_EQ(States(heard), std::vector<AdsState>{AdsState::Open});
    EXPECT_EQ(States(second), std::vector<AdsState>{AdsState::Close});
    EXPECT_TRUE(Audible());
}

TEST_F(AdsTest, SettingWithoutVideosAndItsAppKey) {
    // The fixture's service has already been initialised with the default settings, so it is
    // replaced after the new file is in place.
    mgr.reset();
    ResetStandIns();
    UseSettings(dataDir, R"({"REWARDED_VIDEO_AVAILABLE": false, "ADS_APP_KEY": "0a1b2c3d"})");
    mgr = std::make_unique<AdsMgr>();
    mgr->Init();
    EXPECT_EQ(RewardedVideoSdk::Get().appKey(), "0a1b2c3d");
    mgr->ShowRewardVideoAD(game::AdsSceneIds::unlockSong, Recorder(heard));
    EXPECT_EQ(States(heard), std::vector<AdsState>{AdsState::NotLoaded});
    EXPECT_TRUE(Audible());
}

TEST_F(AdsTest, ManagerObjectSurvivesSceneLoadsAndAGoneServiceHearsNothing) {
    engine::SceneManager::RegisterScene("AdsOtherScene", [](engine::Scene&) {});
    engine::SceneManager::LoadSceneAsync("AdsOtherScene");
    Frames(2);
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "AdsOtherScene");
    EXPECT_TRUE(RewardedVideoSdk::Get().managerPresent());

    mgr->ShowRewardVideoAD(game::AdsSceneIds::relive, Recorder(heard));
    mgr.reset();  // the SDK must not call into the destroyed service
    RewardedVideoSdk::Get().Close();
    // The recorder and its vector are still alive here, so an end state passed on by the SDK would
    // show up as a second entry.
    EXPECT_EQ(States(heard), std::vector<AdsState>{AdsState::Open});
}

TEST(AdsWithoutEngine, NoManagerObjectMeansNoSubscription) {
    ResetStandIns();
    engine::AndroidSettings::SetPathForTests("/nonexistent/settings.json");
    // This is a plain test without the fixture, and it holds only if earlier fixtures have torn
    // their engine down.
    ASSERT_EQ(engine::Engine::Current(), nullptr);
    {
        AdsMgr mgr;
        mgr.Init();
        EXPECT_FALSE(RewardedVideoSdk::Get().managerPresent());
        EXPECT_FALSE(mgr.isRegistered);
        std::vector<AdsState> heard;
        // Not being ready is answered by the service directly, so the requester hears NotLoaded
        // even though nothing is subscribed to the SDK.
        RewardedVideoSdk::Get().SetReadyForTests(false);
        mgr.ShowRewardVideoAD(1, [&](AdsCallbackArgs a) { heard.push_back(a.adsState); });
        EXPECT_EQ(heard, std::vector<AdsState>{AdsState::NotLoaded});
    }
    ResetStandIns();
    engine::AndroidSettings::SetPathForTests("");
}

}  // namespace
