#pragma once
// The rewarded-advert service: starts the advertising SDK, shows a rewarded video on request, keeps
// the game silent while the video is up, and tells the requester how it went.
#include <functional>
#include <string>

#include "app/Singleton.h"
#include "services/AdsState.h"

namespace game {

class AdsMgr : public Singleton<AdsMgr> {
public:
    using Callback = std::function<void(AdsCallbackArgs)>;

    AdsMgr() = default;
    ~AdsMgr() override;

    bool isRegistered = false;
    // The current requester's callback; each request replaces it.
    Callback rewardVideoCallback;

    // Starts the SDK with the application key for its banner, interstitial and rewarded-video
    // formats, then subscribes to its notifications. Called once at start-up.
    void Init();
    // Subscribes once, and only when the SDK's manager object exists.
    void RegisterAdEvents();
    // Silences the game, then shows a video for advert scene `scene` (AdsSceneIds) or reports
    // NotLoaded at once when none is ready.
    void ShowRewardVideoAD(int scene, Callback callback);
    bool checkRewardedVideoAdIsReady();
    bool checkRewardedVideoAdIsReady(const std::string& ignored);

    // "AdsMgr:     " and the message.
    static void Log(const std::string& message);

private:
    void Report(AdsState state);
    static void SilenceGame();
    static void RestoreGameAudio();

    void OnLoaded(bool available);
    void OnShowFailed(const std::string& error);
    void OnOpened();
    void OnClosed(bool rewarded);
    void OnRewarded(int placement);

    // Between the SDK's "opened" and its "closed": a video is on screen.
    bool videoOpen_ = false;
    int listenerLoaded_ = 0, listenerFailed_ = 0, listenerOpened_ = 0, listenerClosed_ = 0,
        listenerRewarded_ = 0;
};

}  // namespace game
