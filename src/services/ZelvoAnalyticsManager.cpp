/*
 * Forwards analytics calls to two SDKs, each on condition that it is present. Presence is looked
 * up once and kept in one shared state; the enabled checks trigger that lookup themselves, so
 * callers need not detect first. Initialize reads the keys on Android and starts the SDKs, and
 * should come before track and trackEvent.
 */
#include "services/ZelvoAnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/sdk/AndroidSettings.h"
#include "resources/PlatformName.h"

namespace game {

namespace {

struct BridgeState {
    bool detected = false;
    bool attribution = false;
    bool usage = false;
};

// A function-local static is built on the first call, so the state is ready whenever it is first
// needed.
BridgeState& B() {
    static BridgeState s;
    return s;
}

// The phone builds ask iOS here; this build has no iOS branch of its own.
bool IsIOSPlatform() { return PlatformName() == "iOS"; }

}  // namespace

void ZelvoAnalyticsManager::Detect() {
    if (B().detected) return;
    // From here on the answers are fixed: an SDK that turns up later is noticed only after
    // ResetForTests.
    B().detected = true;
    B().attribution = engine::AttributionSdk::IsPresent();
    B().usage = engine::UsageAnalyticsSdk::IsPresent();
}

bool ZelvoAnalyticsManager::attributionEnabled() {
    Detect();
    return B().attribution;
}

bool ZelvoAnalyticsManager::usageEnabled() {
    Detect();
    return B().usage;
}

void ZelvoAnalyticsManager::setDebug(bool isEnabled) {
    if (attributionEnabled()) engine::AttributionSdk::SetDebugLog(isEnabled);
    if (usageEnabled()) engine::UsageAnalyticsSdk::SetLogEnabled(isEnabled);
}

void ZelvoAnalyticsManager::Initialize() {
    Detect();
    std::string usageKey;
    if (IsAndroidPlatform()) {
        if (!engine::AndroidSettings::Available()) {
            engine::Log::Error("ZelvoAnalyticsManager: cannot read the settings " + engine::AndroidSettings::path());
            // The usage key comes from the same settings, so neither SDK is started.
            return;
        }
        std::string appId = engine::AndroidSettings::GetString(ATTRIBUTION_APP_ID);
        std::string devKey = engine::AndroidSettings::GetString(ATTRIBUTION_DEV_KEY);
        usageKey = engine::AndroidSettings::GetString(USAGE_APP_KEY);
        // Attribution needs both values. One missing is logged even when that SDK is absent, and
        // the usage part below still runs.
        if (appId.empty() || devKey.empty()) {
            engine::Log::Error("ZelvoAnalyticsManager: the attribution settings are empty");
        } else if (B().attribution) {
            engine::AttributionSdk::Start(devKey, appId);
        }
    }
    if (IsAndroidPlatform() || IsIOSPlatform()) {
        if (usageKey.empty()) {
            engine::Log::Error("ZelvoAnalyticsManager: the usage analytics key is empty");
        } else if (B().usage) {
            engine::UsageAnalyticsSdk::Init(usageKey);
        }
    }
}

void ZelvoAnalyticsManager::track() {
    if (IsIOSPlatform() && attributionEnabled()) engine::AttributionSdk::TrackLaunch();
    if (usageEnabled()) engine::UsageAnalyticsSdk::StartSession();
}

void ZelvoAnalyticsManager::trackEvent(const std::string& eventId, const EventInfo& eventInfo) {
    // The two checks are independent: an event reaches both SDKs, one, or none, in which case it
    // is dropped silently.
    if (attributionEnabled()) engine::AttributionSdk::TrackEvent(eventId, eventInfo);
    if (usageEnabled()) engine::UsageAnalyticsSdk::LogEvent(eventId, eventInfo);
}

void ZelvoAnalyticsManager::ResetForTests() { B() = BridgeState{}; }

}  // namespace game
