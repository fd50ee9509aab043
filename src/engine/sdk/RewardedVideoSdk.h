#pragma once
// Desktop stand-in for the phone's rewarded-video advertising SDK. There are no adverts on the
// desktop, so a "video" is an honest in-game card: it says it stands in for an advert, counts down
// its length, offers a close button all along (closing early earns nothing) and grants the reward
// when the countdown runs out, then closes itself. The SDK's surface is kept: initialise with an app
// key, ask whether a video is ready, show one for an advert scene number, and hear about it through
// the notifications below, all on the main thread.
//
// The logic here needs no window: the card's clock is advanced by the manager object (see
// RewardedVideoCard), which also draws the card, or by a test calling Advance directly.
//
// Settings (engine::AndroidSettings): "REWARDED_VIDEO_AVAILABLE" (default true) false means no video
// is ever ready; "REWARDED_VIDEO_SECONDS" (default 5) is the card's length.
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/input/Signal.h"

namespace engine {

class RewardedVideoCard;

class RewardedVideoSdk {
public:
    static constexpr float DEFAULT_VIDEO_SECONDS = 5;

    // What a shown video does, for tests: `Player` waits for the player (the countdown or the close
    // button); `WatchToEnd` ends with the reward on the next frame; `Skip` is closed without the reward
    // on the next frame; `FailToShow` makes the show call fail.
    enum class TestOutcome { Player, WatchToEnd, Skip, FailToShow };

    static RewardedVideoSdk& Get();

    // Reads the settings and, when an engine runs, creates the manager object that drives the card
    // across scenes. Calling it again keeps the state and only recreates a manager that has gone.
    void Init(const std::string& appKey);
    bool initialised() const { return initialised_; }
    const std::string& appKey() const { return appKey_; }
    // The manager object exists (notifications are delivered through it).
    bool managerPresent() const;

    bool IsRewardedVideoAvailable() const;
    // Shows the card for advert scene `placement`: "opened" at once, the end later; or "show failed"
    // when no video is ready, one is already showing or the SDK was not initialised.
    void ShowRewardedVideo(int placement);

    // The card's state.
    bool showing() const { return showing_; }
    int placement() const { return placement_; }
    float length() const { return length_; }
    float remaining() const { return remaining_; }
    // The card's close button: closes without the reward.
    void Close();
    // The card's clock, in seconds of real time.
    void Advance(float dt);

    // Notifications.
    Signal<bool> onAvailabilityChanged;          // a video became ready (true) or none is (false)
    Signal<const std::string&> onShowFailed;     // the reason
    Signal<> onOpened;
    Signal<bool> onClosed;                       // whether the reward was earned
    Signal<int> onRewarded;                      // the advert scene number

    // Test switches: force the answer of IsRewardedVideoAvailable (nullopt: follow the setting), and
    // choose what a shown video does.
    void SetReadyForTests(std::optional<bool> ready) { readyOverride_ = ready; }
    void SetOutcomeForTests(TestOutcome outcome) { outcome_ = outcome; }
    // Back to a fresh, uninitialised SDK without listeners or manager.
    void ResetForTests();

private:
    friend class RewardedVideoCard;
    void AttachManager(RewardedVideoCard* card);
    void DetachManager(RewardedVideoCard* card);
    void Finish(bool rewarded);

    bool initialised_ = false;
    std::string appKey_;
    bool availableSetting_ = true;
    float length_ = DEFAULT_VIDEO_SECONDS;
    std::optional<bool> readyOverride_;
    TestOutcome outcome_ = TestOutcome::Player;
    bool announceLoaded_ = false;

    bool showing_ = false;
    int placement_ = 0;
    float remaining_ = 0;
    TestOutcome shownOutcome_ = TestOutcome::Player;

    Ref<RewardedVideoCard> manager_;
};

}  // namespace engine
