#pragma once
// The analytics bridge: hands each event to the analytics SDKs this deployment has (an attribution
// tracker and a usage-analytics collector) and starts them with the keys from the Android-side
// settings. An SDK that is absent is never called; missing settings only cost an error line.
#include <string>

#include "engine/sdk/AnalyticsSdks.h"

namespace game {

class ZelvoAnalyticsManager {
public:
    using EventInfo = engine::AnalyticsParams;

    // The settings' names; the Android-side service looks each up by its upper-case form.
    static constexpr const char* ATTRIBUTION_APP_ID = "attribution_app_id";
    static constexpr const char* ATTRIBUTION_DEV_KEY = "attribution_dev_key";
    static constexpr const char* USAGE_APP_KEY = "usage_app_key";

    static void setDebug(bool isEnabled);
    static void Initialize();
    static void track();
    static void trackEvent(const std::string& eventId, const EventInfo& eventInfo);

    static bool attributionEnabled();
    static bool usageEnabled();
    // Looks for the SDKs again on next use.
    static void ResetForTests();

private:
    static void Detect();
};

}  // namespace game
