/*
 * Hands the banner calls to the cross-promotion SDK and keeps one flag, BannerIsInit, which falls
 * with each config pull and rises when the SDK reports a new config.
 */
#include "game/InternalPushMgr.h"

#include "engine/sdk/CrossPromotionSdk.h"

namespace game {

void InternalPushMgr::Init(bool showLog) {
    engine::CrossPromotionSdk::SetDataLog(showLog);
    engine::CrossPromotionSdk::InitUtilities();
    // Registered ahead of the first pull, so even an immediate answer is noticed.
    engine::CrossPromotionSdk::SetOnBannerConfigUpdated([this] { BannerIsInit = true; });
    ChangeLanguage("English");
}

void InternalPushMgr::ChangeLanguage(const std::string& language) {
    BannerIsInit = false;
    engine::CrossPromotionSdk::PullCloudConfig(language);
}

bool InternalPushMgr::CanShowBanner() { return engine::CrossPromotionSdk::CanShowBanner(); }
std::string InternalPushMgr::GetBannerData() { return engine::CrossPromotionSdk::GetBannerData(); }
void InternalPushMgr::ClickBanner(const std::string& jsonData) { engine::CrossPromotionSdk::ClickBanner(jsonData); }

}  // namespace game
