/*
 * Runs the window's own side of opening and closing. Close goes through the UIWindow record, which
 * calls back into Destroy for OnClose. All routes share the hasClose flag, so whichever arrives
 * first sends the notification and later ones pass silently.
 */
#include "ui/windows/UIObject.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiSettings.h"
#include "ui/windows/UIWindow.h"

namespace game {

bool UIObject::Create(const std::shared_ptr<UIWindow>& owner, const UIParam& parameter) {
    // Set before OnOpen so that a window closing itself there can reach its record. The canvas is
    // looked up afterwards, so Canvas() is not yet set during OnOpen.
    window = owner;
    OnOpen(parameter);
    canvas = gameObject()->GetComponentInChildren<engine::Canvas>(true);
    return true;
}

void UIObject::Show(bool show) {
    gameObject()->SetActive(show);
    OnShow(show);
}

void UIObject::Close() {
    FireClose();
    if (UIMgr::singleton() == nullptr) return;
    if (auto w = window.lock()) w->Close();
}

void UIObject::KeyClose() {
    if (auto w = window.lock()) w->Close();
}

void UIObject::FireClose() {
    if (hasClose) return;
    // Raised before Invoke, so a subscriber that calls Close again does not notify twice.
    hasClose = true;
    OnUIClose.Invoke(this);
}

std::string UIObject::WindowName() const {
    auto w = window.lock();
    return w ? w->Name() : std::string();
}

void UIObject::Destroy() {
    try {
        OnClose();
        FireClose();
    } catch (const std::exception& e) {
        if (!window.expired()) engine::Log::Warning("[" + WindowName() + "] Destroy error!msg:" + e.what());
    } catch (...) {
        if (!window.expired()) engine::Log::Warning("[" + WindowName() + "] Destroy error!msg:unknown");
    }
}

void UIObject::OnDestroy() {
    // A subscriber that throws while the engine tears the object down must not take the frame with it.
    try {
        // After an ordinary close the flag is set and the record already emptied, so nothing runs
        // twice.
        Close();
    } catch (const std::exception& e) {
        // As Destroy: an object that has no window logs nothing.
        if (!window.expired()) engine::Log::Warning("[" + WindowName() + "] Destroy error!msg:" + e.what());
    }
}

void UIObject::LoadWindowSettings(const nlohmann::json& settings) { settings::Read(settings, "isKeyClose", isKeyClose); }

void UIObject::LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver&) {
    LoadWindowSettings(settings);
}

}  // namespace game
