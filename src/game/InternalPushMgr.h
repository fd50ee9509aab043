#pragma once
// The thin cross-promotion service: forwards to the advertising SDK's cross-promotion feed.
#include <string>

#include "app/Singleton.h"

namespace game {

class InternalPushMgr : public Singleton<InternalPushMgr> {
public:
    bool BannerIsInit = false;

    void Init(bool showLog);
    void ChangeLanguage(const std::string& language);
    bool CanShowBanner();
    std::string GetBannerData();
    void ClickBanner(const std::string& jsonData);
};

}  // namespace game
