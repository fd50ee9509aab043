/*
 * Fills a bar over a set time and then hands control on through a stored callback. Opening stores
 * the callbacks and an optional preload, and each frame moves the timer. Once it is full the
 * preload is polled until it is ready or has failed.
 */
#include "ui/windows/BattleLoading.h"

#include <algorithm>

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/windows/UiRefs.h"

namespace game {

void BattleLoading::OnOpen(const UIParam& parameter) {
    // The clearing comes first, so a plain action opens with no preload and no failure path left
    // from an earlier opening.
    preload.reset();
    onFailed = nullptr;
    if (const UIAction* action = std::any_cast<UIAction>(&parameter)) onLoaded = *action;
    if (const Request* request = std::any_cast<Request>(&parameter)) {
        onLoaded = request->onLoaded;
        preload = request->preload;
        onFailed = request->onFailed;
    }
}

// Whether the song read ahead lets the battle in now; on a failure the window has closed.
bool BattleLoading::PreloadLetsIn() {
    if (!preload) return true;
    ISongPreload::State state = preload->Poll();
    if (state == ISongPreload::State::Reading) {
        engine::Engine* eng = engine::Engine::Current();
        if (!eng || !eng->backend().deterministic()) return false;
        preload->Wait();
        state = preload->Poll();
    }
    preload.reset();
    if (state == ISongPreload::State::Ready) return true;
    // Both callbacks are emptied before the failure action runs, so anything it stores here by
    // reopening the window is kept.
    onLoaded = nullptr;
    UIAction failed = std::move(onFailed);
    onFailed = nullptr;
    Close();
    if (failed) failed();
    return false;
}

void BattleLoading::OnUpdate() {
    // A duration of 0 lands here at once and never reaches the division below.
    if (timer >= duration) {
        if (onLoaded && PreloadLetsIn() && onLoaded) {
            UIAction action = std::move(onLoaded);
            // A moved-from callback is not sure to be empty, and a later frame would run it again.
            onLoaded = nullptr;
            action();
        }
        return;
    }
    timer += engine::Time::deltaTime();
    float fraction = std::clamp(timer / duration, 0.0f, 1.0f);
    if (auto* img = loadImg.get()) img->SetFillAmount(fraction);
    if (auto* txt = percentTxt.get()) txt->SetText(FormatPercent(fraction));
}

void BattleLoading::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    settings::Read(s, "duration", duration);
    refs::Read(s, "loadImg", r, loadImg);
    refs::Read(s, "percentTxt", r, percentTxt);
}

}  // namespace game
