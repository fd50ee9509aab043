/*
 * Keeps the switches, language and callback of a banner feed that has no banners to offer.
 * PullCloudConfig stores the language and reports completion through the callback, so the callback
 * must be set before the pull to hear of it.
 */
#include "engine/sdk/CrossPromotionSdk.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
struct State {
    bool dataLog = false;
    bool initialised = false;
    std::function<void()> onUpdated;
    std::string language;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void CrossPromotionSdk::SetDataLog(bool on) { S().dataLog = on; }
bool CrossPromotionSdk::dataLog() { return S().dataLog; }
void CrossPromotionSdk::InitUtilities() { S().initialised = true; }
// There is one slot: a new callback replaces the earlier one, and an empty function turns the
// notice off.
void CrossPromotionSdk::SetOnBannerConfigUpdated(std::function<void()> callback) { S().onUpdated = std::move(callback); }

void CrossPromotionSdk::PullCloudConfig(const std::string& lang) {
    S().language = lang;
    if (S().dataLog) Log::Info("CrossPromotion: banner configuration for " + lang + " (desktop: no banners)");
    // There is no cloud to ask on desktop: the (empty) configuration is there at once.
    if (S().onUpdated) S().onUpdated();
}

bool CrossPromotionSdk::CanShowBanner() { return false; }
std::string CrossPromotionSdk::GetBannerData() { return "{}"; }
void CrossPromotionSdk::ClickBanner(const std::string& jsonData) {
    if (S().dataLog) Log::Info("CrossPromotion: banner clicked " + jsonData);
}
std::string CrossPromotionSdk::language() { return S().language; }
// Replacing the whole state also releases the callback and whatever it captured.
void CrossPromotionSdk::ResetForTests() { S() = State{}; }

}  // namespace engine
