#pragma once
// The words the rewarded-advert service and its requesters share.
#include <string>

namespace game {

// What a requester hears about its rewarded video. This service reports Open, Close, Rewarded and
// NotLoaded; the other values exist for the requesters' own use.
enum class AdsState { Undefine = 0, Fail = 1, Open = 2, Close = 3, Click = 4, Rewarded = 5, NotLoaded = 6 };

struct AdsCallbackArgs {
    AdsState adsState = AdsState::Undefine;
};

// Why a video is shown; the number goes to the advertising SDK.
struct AdsSceneIds {
    static constexpr int unlockSong = 1;
    static constexpr int relive = 2;
    static constexpr int moneyAD = 3;
};

struct AdsSettings {
    // The advertising SDK's application key. It is a deployment setting ("ADS_APP_KEY" in the game's
    // settings) with this key as its default, so a deployment can use its own without a new build.
    static constexpr const char* DEFAULT_APP_ID = "c3e7b0d2";
    static std::string appid();
};

}  // namespace game
