#include "services/AdsMgr.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/sdk/AndroidSettings.h"
#include "engine/sdk/RewardedVideoSdk.h"

namespace game {

std::string AdsSettings::appid() {
    std::string key = engine::AndroidSettings::GetString("ADS_APP_KEY");
    return key.empty() ? DEFAULT_APP_ID : key;
}

AdsMgr::~AdsMgr() {
    if (!isRegistered) return;
    // The SDK outlives the service; it must not call into a service that is gone.
    auto& sdk = engine::RewardedVideoSdk::Get();
    sdk.onAvailabilityChanged.RemoveListener(listenerLoaded_);
    sdk.onShowFailed.RemoveListener(listenerFailed_);
    sdk.onOpened.RemoveListener(listenerOpened_);
    sdk.onClosed.RemoveListener(listenerClosed_);
    sdk.onRewarded.RemoveListener(listenerRewarded_);
}

void AdsMgr::Log(const std::string& message) { engine::Log::Info("AdsMgr:     " + message); }

void AdsMgr::Init() {
    // The desktop SDK has one format; the banner and interstitial formats the phone SDK is also
    // started with are never shown by the game.
    engine::RewardedVideoSdk::Get().Init(AdsSettings::appid());
    RegisterAdEvents();
}

void AdsMgr::RegisterAdEvents() {
    auto& sdk = engine::RewardedVideoSdk::Get();
    if (!sdk.managerPresent() || isRegistered) return;
    isRegistered = true;
    listenerLoaded_ = sdk.onAvailabilityChanged.AddListener([this](bool a) { OnLoaded(a); });
    listenerFailed_ = sdk.onShowFailed.AddListener([this](const std::string& e) { OnShowFailed(e); });
    listenerOpened_ = sdk.onOpened.AddListener([this] { OnOpened(); });
    listenerClosed_ = sdk.onClosed.AddListener([this](bool r) { OnClosed(r); });
    listenerRewarded_ = sdk.onRewarded.AddListener([this](int p) { OnRewarded(p); });
}

bool AdsMgr::checkRewardedVideoAdIsReady() { return engine::RewardedVideoSdk::Get().IsRewardedVideoAvailable(); }

bool AdsMgr::checkRewardedVideoAdIsReady(const std::string&) { return checkRewardedVideoAdIsReady(); }

void AdsMgr::SilenceGame() {
    engine::AudioListener::SetPause(true);
    engine::AudioListener::SetVolume(0);
}

void AdsMgr::RestoreGameAudio() {
    engine::AudioListener::SetPause(false);
    engine::AudioListener::SetVolume(1);
}

void AdsMgr::ShowRewardVideoAD(int scene, Callback callback) {
    SilenceGame();
    rewardVideoCallback = std::move(callback);
    if (!checkRewardedVideoAdIsReady()) {
        Report(AdsState::NotLoaded);
        return;
    }
    engine::RewardedVideoSdk::Get().ShowRewardedVideo(scene);
}

void AdsMgr::Report(AdsState state) {
    // A copy: the callback may well start the next request, which replaces the stored one.
    Callback callback = rewardVideoCallback;
    if (callback) callback(AdsCallbackArgs{state});
    if (state == AdsState::Close || state == AdsState::Rewarded || state == AdsState::NotLoaded) RestoreGameAudio();
}

void AdsMgr::OnLoaded(bool available) { Log(std::string("rewarded video loaded: ") + (available ? "true" : "false")); }

void AdsMgr::OnShowFailed(const std::string& error) {
    Log("rewarded video failed to show: " + error);
    // Nothing is reported (the requester's waiting window deals with the silence), but a game left
    // paused and muted for good would be worse than any advert: give the sound back, unless another
    // video is still on screen and the failure was only this second request's.
    if (!videoOpen_) RestoreGameAudio();
}

void AdsMgr::OnOpened() {
    videoOpen_ = true;
    Log("rewarded video opening");
    Report(AdsState::Open);
}

void AdsMgr::OnClosed(bool rewarded) {
    videoOpen_ = false;
    Log(std::string("rewarded video closed, reward earned: ") + (rewarded ? "true" : "false"));
    Report(rewarded ? AdsState::Rewarded : AdsState::Close);
}

void AdsMgr::OnRewarded(int placement) { Log("rewarded video rewarded, scene " + std::to_string(placement)); }

}  // namespace game
