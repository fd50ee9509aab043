#pragma once
// Desktop stand-in for the advertising SDK's cross-promotion feed. A desktop build promotes nothing:
// pulling the cloud configuration succeeds at once with an empty banner list, no banner can be shown,
// and clicks are only logged.
#include <functional>
#include <string>

namespace engine {

class CrossPromotionSdk {
public:
    static void SetDataLog(bool on);
    static bool dataLog();
    static void InitUtilities();
    // Called whenever a pulled configuration has arrived.
    static void SetOnBannerConfigUpdated(std::function<void()> callback);
    static void PullCloudConfig(const std::string& language);
    static bool CanShowBanner();
    static std::string GetBannerData();  // JSON text of the banner to show ("{}" when none)
    static void ClickBanner(const std::string& jsonData);
    static std::string language();
    static void ResetForTests();
};

}  // namespace engine
