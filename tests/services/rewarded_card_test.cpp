// The desktop video card: drawn over everything while a video shows, counting down, and closed early
// by its button.
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Button.h"
#include "engine/sdk/RewardedVideoCard.h"
#include "services/ServicesTestUtil.h"

using engine::RewardedVideoCard;
using engine::RewardedVideoSdk;

namespace {

class RewardedCardTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetStandIns();
        UseSettings(dataDir, R"({"REWARDED_VIDEO_SECONDS": 3})");
        sdk.Init("c3e7b0d2");
        sdk.onOpened.AddListener([this] { log += "open;"; });
        sdk.onRewarded.AddListener([this](int p) { log += "reward " + std::to_string(p) + ";"; });
        sdk.onClosed.AddListener([this](bool r) { log += std::string("closed ") + (r ? "rewarded" : "early") + ";"; });
        sdk.onShowFailed.AddListener([this](const std::string& e) { log += "failed: " + e + ";"; });
        sdk.onAvailabilityChanged.AddListener([this](bool a) { log += std::string("loaded ") + (a ? "yes" : "no") + ";"; });
    }
    void TearDown() override {
        ResetStandIns();
        engine::AndroidSettings::SetPathForTests("");
        EngineTest::TearDown();
    }
    // Looks only at root objects of the scene that survives loads, not at their children, and
    // returns null when none carries a card.
    RewardedVideoCard* Card() {
        for (auto& root : eng->dontDestroyScene()->roots())
            if (auto* c = root->GetComponent<RewardedVideoCard>()) return c;
        return nullptr;
    }
    // Needs the exact text, and sees only what the last frame presented, so a test must run a
    // frame after a change before asking.
    bool Drawn(const std::string& text) const {
        for (auto& cmd : backend->presented().commands)
            if (cmd.kind == engine::DrawKind::Text && cmd.text == text) return true;
        return false;
    }
    bool AnythingDrawnBy(const std::string& pathPart) const {
        for (auto& cmd : backend->presented().commands)
            if (cmd.objectPath.find(pathPart) != std::string::npos) return true;
        return false;
    }

    // The SDK is a shared object that outlives the fixture while its listeners capture `this`, so
    // none of them may fire once the test is over.
    RewardedVideoSdk& sdk = RewardedVideoSdk::Get();
    std::string log;
};

TEST_F(RewardedCardTest, CountdownTextRoundsUpToWholeSeconds) {
    EXPECT_EQ(RewardedVideoCard::CountdownText(3), "Reward in 3 s");
    // Any started second counts in full: 2.01 gives 3 and 0.2 gives 1, while a negative rest is
    // held at 0.
    EXPECT_EQ(RewardedVideoCard::CountdownText(2.01f), "Reward in 3 s");
    EXPECT_EQ(RewardedVideoCard::CountdownText(0.2f), "Reward in 1 s");
    EXPECT_EQ(RewardedVideoCard::CountdownText(-1), "Reward in 0 s");
}

TEST_F(RewardedCardTest, CardShowsOnlyWhileAVideoRunsAndEndsWithTheReward) {
    Frames(1);
    // The listener was added after Init and still hears this, so availability is announced in a
    // later frame and not during Init.
    EXPECT_EQ(log, "loaded yes;");
    EXPECT_FALSE(AnythingDrawnBy("[RewardedVideoManager]"));
    sdk.ShowRewardedVideo(2);
    Frames(1);
    EXPECT_EQ(log, "loaded yes;open;");
    EXPECT_TRUE(Drawn("Advert"));
    EXPECT_TRUE(Drawn("Reward in 3 s"));
    Frames(90);  // 1.5 s in
    // After 91 frames about 1.48 s of the three are left, which rounds up to 2. The next 100
    // frames bring the total to about 3.18 s, past the end.
    EXPECT_TRUE(Drawn("Reward in 2 s"));
    Frames(100);
    EXPECT_EQ(log, "loaded yes;open;reward 2;closed rewarded;loaded yes;");
    EXPECT_FALSE(AnythingDrawnBy("[RewardedVideoManager]"));
}

TEST_F(RewardedCardTest, CloseButtonEndsTheVideoEarlyWithoutTheReward) {
    sdk.ShowRewardedVideo(1);
    Frames(2);
    RewardedVideoCard* card = Card();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->closeButton(), nullptr);
    engine::Vector2 corners[4];
    card->closeButton()->rectTransform()->GetWorldCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle of the button.
    engine::Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    backend->TouchDown(0, centre);
    // The press and the release each get a frame of their own, so the button sees a touch go down
    // and then up.
    Frames(1);
    backend->TouchUp(0);
    Frames(1);
    EXPECT_EQ(log, "open;closed early;");
    EXPECT_FALSE(sdk.showing());
    // A touch elsewhere on the next card does not close it.
    log.clear();
    sdk.ShowRewardedVideo(1);
    Frames(1);
    backend->TouchDown(1, {20, 20});
    Frames(1);
    backend->TouchUp(1);
    Frames(1);
    EXPECT_TRUE(sdk.showing());
}

TEST_F(RewardedCardTest, ShowFailsWhenNotReadyOrAlreadyShowing) {
    sdk.ShowRewardedVideo(1);
    sdk.ShowRewardedVideo(2);
    EXPECT_EQ(log, "open;failed: a video is already showing;");
    // The refused request must not overwrite the placement of the video on screen, since the
    // reward is reported with it.
    EXPECT_EQ(sdk.placement(), 1);
    log.clear();
    sdk.Close();
    sdk.SetReadyForTests(false);
    sdk.ShowRewardedVideo(1);
    EXPECT_EQ(log, "closed early;failed: no video is ready;");
}

TEST(RewardedVideoSdkAlone, NeedsInitAndRunsWithoutAnEngine) {
    ResetStandIns();
    engine::AndroidSettings::SetPathForTests("/nonexistent/settings.json");
    RewardedVideoSdk& sdk = RewardedVideoSdk::Get();
    std::string log;
    sdk.onShowFailed.AddListener([&](const std::string& e) { log += e + ";"; });
    sdk.onClosed.AddListener([&](bool r) { log += std::string(r ? "rewarded" : "early") + ";"; });
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    sdk.ShowRewardedVideo(1);
    EXPECT_EQ(log, "the SDK is not initialised;");
    sdk.Init("key");
    // Without an engine there is no manager object to move the video on, so the test calls Advance
    // itself. The settings file does not exist, which leaves the default length.
    EXPECT_FALSE(sdk.managerPresent());
    EXPECT_EQ(sdk.length(), RewardedVideoSdk::DEFAULT_VIDEO_SECONDS);
    sdk.ShowRewardedVideo(1);
    // After 4.5 s the video still runs; another 0.5 s reaches 5 s and ends it with the reward.
    sdk.Advance(4.5f);
    EXPECT_TRUE(sdk.showing());
    sdk.Advance(0.5f);
    EXPECT_EQ(log, "the SDK is not initialised;rewarded;");
    ResetStandIns();
    engine::AndroidSettings::SetPathForTests("");
}

}  // namespace
