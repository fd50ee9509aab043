/*
 * Waits for the banner feed, downloads the picture it names and puts it on a button, then handles
 * the click on it. The feed's JSON text is kept and handed back to the feed when the player
 * clicks. The click also opens a mask window and subscribes to the application's pause changes;
 * the first change to not paused closes the mask and ends the subscription.
 */
#include "ui/windows/BannerUI.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/ApplicationStateChecker.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRef.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

void BannerUI::Start() { StartCoroutine(ShowBanner()); }

// Nothing on the button changes until the picture is decoded, so each early exit leaves its image
// and listeners as they were.
engine::Routine BannerUI::ShowBanner() {
    while (!UiServices::Banner() || !UiServices::Banner()->BannerIsInit()) co_await engine::NextFrame();
    IBannerSource* feed = UiServices::Banner();
    if (!feed->CanShowBanner()) co_return;
    engine::Log::Info("BannerCanShow");
    const std::string json = feed->GetBannerData();
    engine::Log::Info("BannerJson:" + json);
    // With exceptions switched off, malformed text gives a discarded value instead of a throw.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) co_return;
    std::string url = doc.value("icon_image_path", std::string());
    // The path may come with backslashes, which a URL does not use as separators: "a\b.png"
    // becomes "a/b.png".
    std::replace(url.begin(), url.end(), '\\', '/');

    auto request = engine::WebRequest::Get(url);
    request->stallTimeout = stallSeconds;
    request->timeout = timeLimitSeconds;
    request->Send();
    co_await request->Wait();
    if (request->result() != engine::WebRequest::Result::Success) {
        engine::Log::Error("BannerLoadFail:" + request->error());
        co_return;
    }
    const std::string& bytes = request->data();
    auto texture = engine::Texture::LoadPngMemory(url, bytes.data(), bytes.size());
    engine::Button* button = clickBtn.get();
    if (!texture || !button) co_return;
    auto sprite = engine::SpriteOfTexture(texture);
    sprite->pivot = {0.5f, 0.5f};
    button->onClick.RemoveAllListeners();
    // The button's target graphic is preferred; if it is no Image, the Image on the button's own
    // object takes the picture.
    if (auto* img = dynamic_cast<engine::Image*>(button->targetGraphic())) img->sprite = sprite;
    else if (auto* own = button->GetComponent<engine::Image>()) own->sprite = sprite;
    UiServices::Get().ReportInternalPushShow(scene);
    button->onClick.AddListener([this, json] { OnBannerClick(json); });
}

void BannerUI::OnBannerClick(const std::string& json) {
    engine::Log::Info("ClickBanner:" + json);
    UiServices::Get().ReportInternalPushClick(scene);
    if (IBannerSource* feed = UiServices::Banner()) feed->ClickBanner(json);
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("LoadingMaskUI");
    // A second click before the player is back would otherwise add a second callback and lose the
    // handle of the first.
    Unsubscribe();
    ApplicationStateChecker* checker = ApplicationStateChecker::Instance();
    if (!checker) return;
    // Back from the promoted game: the mask goes.
    pauseHandle_ = checker->funcOnAppPauseChange.Add([this](bool paused) {
        // Leaving the application reports true and must keep the mask; only the return removes it.
        if (paused) return;
        if (UIMgr* ui = UIMgr::singleton()) ui->Close("LoadingMaskUI");
        Unsubscribe();
    });
}

void BannerUI::Unsubscribe() {
    if (!pauseHandle_) return;
    if (ApplicationStateChecker::HasInstance())
        if (ApplicationStateChecker* checker = ApplicationStateChecker::Instance())
            checker->funcOnAppPauseChange.Remove(pauseHandle_);
    pauseHandle_.reset();
}

// The pause callback captures this, so it has to be removed before the component goes.
void BannerUI::OnDestroy() { Unsubscribe(); }

void BannerUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    refs::Read(s, "clickBtn", r, clickBtn);
    settings::Read(s, "scene", scene);
}

}  // namespace game
