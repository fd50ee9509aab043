/*
 * Shows a short text on one shared object and hides it again, at once, after a delay or through a
 * closing tween. ShowTip first undoes the closing an earlier tip left pending; CloseTip plays the
 * tween when it can, and both ways end in CloseTipImmediately.
 */
#include "ui/windows/TipsUI.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Text.h"
#include "ui/anim/ScriptAnimBase.h"
#include "ui/anim/TweenBase.h"
#include "ui/windows/UiRefs.h"

namespace game {

TipsUI* TipsUI::GetOrCreate() {
    if (TipsUI* t = Instance()) return t;
    auto templ = engine::Resources::Load<engine::Template>(TEMPLATE_PATH);
    engine::GameObject* go = templ ? templ->Instantiate() : nullptr;
    // Null when the template cannot be loaded or carries no TipsUI.
    return go ? go->GetComponent<TipsUI>() : nullptr;
}

void TipsUI::Awake() {
    s_instance = engine::Ref<TipsUI>(this);
    // Only a root object survives a scene load.
    if (transform().parent() == nullptr) gameObject()->DontDestroyOnLoad();
}

void TipsUI::Start() { CloseTipImmediately(); }

void TipsUI::ShowTip(const TipsInfo& info) {
    // Otherwise a tip shown 1.5 seconds into an earlier one of 2 seconds would close after half a
    // second.
    CancelInvoke("CloseTip");
    if (auto* t = tipTxt.get()) t->SetText(info.tipStr);
    if (auto* tween = closeTween.get()) {
        tween->Stop();
        // Takes a half-played closing back to its start, so the new tip does not appear partly
        // closed.
        if (auto* t = dynamic_cast<TweenBase*>(tween)) t->ForceTo(0);
    }
    gameObject()->SetActive(true);
    refs::SetActive(mask, info.openMask);
    if (!info.autoClose) return;
    if (info.duration > 0) Invoke([this] { CloseTip(); }, info.duration, "CloseTip");
    else CloseTip();
}

void TipsUI::CloseTip() {
    ScriptAnimBase* tween = closeTween.get();
    if (!tween || !gameObject()->activeInHierarchy()) {
        CloseTipImmediately();
        return;
    }
    // The tween may end after this object is gone.
    engine::Ref<TipsUI> self(this);
    tween->Play(tween->delay, [self] {
        if (auto* s = self.get()) s->CloseTipImmediately();
    });
}

void TipsUI::CloseTipImmediately() {
    refs::SetActive(mask, false);
    gameObject()->SetActive(false);
}

bool TipsUI::IsShown() const { return gameObject()->activeSelf(); }

void TipsUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    refs::Read(s, "tipTxt", r, tipTxt);
    refs::Read(s, "closeTween", r, closeTween);
    refs::Read(s, "mask", r, mask);
}

}  // namespace game
