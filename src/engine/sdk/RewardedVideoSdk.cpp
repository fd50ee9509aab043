/*
 * Runs a pretend video as a small state machine. Init reads the settings once and makes the
 * manager, ShowRewardedVideo starts the countdown, Advance moves it on, and Finish ends it whether
 * the time ran out or the player closed it. Results are reported through signals rather than
 * return values, and one video can be on at a time.
 */
#include "engine/sdk/RewardedVideoSdk.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/sdk/AndroidSettings.h"
#include "engine/sdk/RewardedVideoCard.h"

namespace engine {

RewardedVideoSdk& RewardedVideoSdk::Get() {
    static RewardedVideoSdk sdk;
    return sdk;
}

void RewardedVideoSdk::Init(const std::string& appKey) {
    // The settings and the key are taken on the first call; a later call with another key changes
    // nothing until ResetForTests.
    if (!initialised_) {
        appKey_ = appKey;
        availableSetting_ = AndroidSettings::GetBool("REWARDED_VIDEO_AVAILABLE", true);
        // Lengths from 1 to 120 are accepted, ends included; 0.5, 121, NaN or infinity fall back
        // to 5.
        float seconds = AndroidSettings::GetFloat("REWARDED_VIDEO_SECONDS", DEFAULT_VIDEO_SECONDS);
        // A card that ends at once or never would not be a fair stand-in for a video.
        length_ = std::isfinite(seconds) && seconds >= 1 && seconds <= 120 ? seconds : DEFAULT_VIDEO_SECONDS;
        initialised_ = true;
        // Announced by the next Advance and not here, so listeners added just after Init still
        // hear it.
        announceLoaded_ = true;
    }
    // Without a running engine the state above is still set, so Advance can be called directly.
    // The card registers itself from its Awake.
    if (!managerPresent() && Engine::Current()) {
        GameObject* go = GameObject::CreateUI("[RewardedVideoManager]");
        go->DontDestroyOnLoad();
        go->AddComponent<RewardedVideoCard>();
    }
}

bool RewardedVideoSdk::managerPresent() const { return manager_.get() != nullptr; }

void RewardedVideoSdk::AttachManager(RewardedVideoCard* card) {
    if (!managerPresent()) manager_ = card;
}

void RewardedVideoSdk::DetachManager(RewardedVideoCard* card) {
    if (manager_.get() == card) manager_.reset();
}

// The test override beats the setting, but not the need for Init.
bool RewardedVideoSdk::IsRewardedVideoAvailable() const {
    if (!initialised_) return false;
    if (readyOverride_) return *readyOverride_;
    return availableSetting_;
}

void RewardedVideoSdk::ShowRewardedVideo(int placement) {
    if (!initialised_) {
        onShowFailed.Invoke("the SDK is not initialised");
        return;
    }
    // The order of the checks decides the reason given: a second show call reports "already
    // showing" even if no video is ready.
    if (showing_) {
        onShowFailed.Invoke("a video is already showing");
        return;
    }
    if (!IsRewardedVideoAvailable()) {
        onShowFailed.Invoke("no video is ready");
        return;
    }
    if (outcome_ == TestOutcome::FailToShow) {
        onShowFailed.Invoke("the video could not be shown");
        return;
    }
    showing_ = true;
    placement_ = placement;
    remaining_ = length_;
    // Copied at the start, so changing the test outcome during a video affects the next one.
    shownOutcome_ = outcome_;
    // Invoked after the state is set, so a listener sees showing() as true and may call Close.
    onOpened.Invoke();
}

void RewardedVideoSdk::Close() {
    if (showing_) Finish(false);
}

void RewardedVideoSdk::Finish(bool rewarded) {
    // Cleared before the signals go out, so a listener that calls Close does not end the same
    // video twice.
    showing_ = false;
    remaining_ = 0;
    // The phone SDK grants the reward before it reports the close; the close's flag is what counts.
    if (rewarded) onRewarded.Invoke(placement_);
    onClosed.Invoke(rewarded);
    // The next video is ready right away; say so on the next frame as the SDK would after loading.
    announceLoaded_ = true;
}

void RewardedVideoSdk::Advance(float dt) {
    if (announceLoaded_ && !showing_) {
        announceLoaded_ = false;
        if (IsRewardedVideoAvailable()) onAvailabilityChanged.Invoke(true);
    }
    if (!showing_) return;
    // The two scripted outcomes end on the first Advance after the show call, whatever dt is.
    switch (shownOutcome_) {
        case TestOutcome::WatchToEnd: Finish(true); return;
        case TestOutcome::Skip: Finish(false); return;
        default: break;
    }
    // Zero or negative steps leave the countdown alone. With a length of 5 and steps of 0.5, the
    // tenth call reaches 0 and grants the reward.
    if (dt > 0) remaining_ -= dt;
    if (remaining_ <= 0) Finish(true);
}

void RewardedVideoSdk::ResetForTests() {
    onAvailabilityChanged.RemoveAllListeners();
    onShowFailed.RemoveAllListeners();
    onOpened.RemoveAllListeners();
    onClosed.RemoveAllListeners();
    onRewarded.RemoveAllListeners();
    initialised_ = false;
    appKey_.clear();
    availableSetting_ = true;
    length_ = DEFAULT_VIDEO_SECONDS;
    readyOverride_.reset();
    outcome_ = TestOutcome::Player;
    announceLoaded_ = false;
    showing_ = false;
    placement_ = 0;
    remaining_ = 0;
    // Drops the reference without destroying the object; that card's later DetachManager then
    // matches nothing.
    manager_.reset();
}

}  // namespace engine
