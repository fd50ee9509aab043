/*
 * Routes what the windows ask for to whichever services are installed. Get picks the installed
 * object or the built-in default, and the default passes calls on to the game's managers, to
 * BResources or to functions plugged in from outside. When a manager or function is absent,
 * reports are dropped, checks answer false, and adverts and downloads still answer through their
 * callbacks.
 */
#include "ui/windows/UiServices.h"

#include "battle/BattleMainController.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "resources/BResources.h"
#include "services/AdsMgr.h"
#include "services/StatsMgr.h"

namespace game {

namespace {
// Neither pointer owns its object, so whoever installs one must replace it or reset it to null
// before destroying it.
IUiServices* g_current = nullptr;
IBannerSource* g_banner = nullptr;
}  // namespace

IBannerSource* UiServices::Banner() { return g_banner; }
void UiServices::SetBanner(IBannerSource* banner) { g_banner = banner; }

IUiServices& UiServices::Get() { return g_current ? *g_current : Defaults(); }

DefaultUiServices& UiServices::Defaults() {
    // Built on the first call and shared from then on, so functions plugged into it stay in place
    // while Set has other services installed.
    static DefaultUiServices defaults;
    return defaults;
}

void UiServices::Set(IUiServices* services) { g_current = services; }

void DefaultUiServices::ShowRewardVideoAD(int scene, std::function<void(AdsState)> callback) {
    AdsMgr* ads = AdsMgr::singleton();
    if (!ads) {
        // No advert service: the requester hears what it would hear with no video ready.
        if (callback) callback(AdsState::NotLoaded);
        return;
    }
    // The lambda holds its own copy of callback, so it can still be called after this function has
    // returned.
    ads->ShowRewardVideoAD(scene, [callback](AdsCallbackArgs args) {
        if (callback) callback(args.adsState);
    });
}

void DefaultUiServices::ReportClickBtn(int level, const std::string& type) {
    if (StatsMgr* s = StatsMgr::singleton()) s->Report_EventClickBtn(level, type);
}
void DefaultUiServices::ReportLevelRevive(int level, const std::string& type) {
    if (StatsMgr* s = StatsMgr::singleton()) s->Report_EventLevelRevive(level, type);
}
void DefaultUiServices::ReportADFinish(int level, const std::string& type) {
    if (StatsMgr* s = StatsMgr::singleton()) s->Report_EventADFinish(level, type);
}
void DefaultUiServices::ReportInternalPushShow(const std::string& scene) {
    if (StatsMgr* s = StatsMgr::singleton()) s->Report_EventInternalPushShow(scene);
}
void DefaultUiServices::ReportInternalPushClick(const std::string& scene) {
    if (StatsMgr* s = StatsMgr::singleton()) s->Report_EventInternalPushClick(scene);
}

bool DefaultUiServices::CheckNeedDownload(const std::string& path) { return needDownload && needDownload(path); }

void DefaultUiServices::StartDownload(const std::string& path, std::function<void(float)> onProgress,
                                      std::function<void(const std::string&)> onError) {
    if (download) {
        download(path, std::move(onProgress), std::move(onError));
        // The callbacks have been moved from by now, so the fallback below must not run.
        return;
    }
    // With no downloader the resource counts as ready. Completion is reported before this call
    // returns, so the caller's state must be set up beforehand.
    if (onProgress) onProgress(1.0f);
}

std::shared_ptr<engine::AudioClip> DefaultUiServices::LoadClip(const std::string& path) {
    return BResources::Load<engine::AudioClip>(path);
}

std::shared_ptr<engine::Texture> DefaultUiServices::LoadTexture(const std::string& path) {
    return BResources::Load<engine::Texture>(path);
}

BattleCmdManager* DefaultUiServices::BattleCommands() {
    // Looked up without creating a controller: outside a battle there is no queue.
    if (!BattleMainController::HasInstance()) return nullptr;
    BattleMainController* controller = BattleMainController::Instance();
    return controller ? controller->CMDManager() : nullptr;
}

void DefaultUiServices::EnterGame() {
    if (enterGame) enterGame();
}

}  // namespace game
