/*
 * Turns pointer events and the interactable flag into a tint on the target graphic, and clicks
 * into onClick calls. Handlers and setters change the flags, then call ApplyTint, which picks a
 * tint from them and multiplies it into the remembered base colour. A click does not read the held
 * flags; it needs an interactable, active button.
 */
#include "engine/render/Button.h"

#include "engine/core/GameObject.h"
#include "engine/render/Graphic.h"
#include "engine/render/Material.h"

namespace engine {

void Button::Awake() {
    if (!target_) SetTargetGraphic(GetComponent<Graphic>());
    ApplyTint();
}

void Button::OnDisable() {
    down_ = inside_ = false;
    ApplyTint();
}

void Button::SetTargetGraphic(Graphic* g) {
    // Gives the old graphic its own colour back first; clearing tinted_ then makes ApplyTint take
    // the new graphic's colour as base.
    if (Graphic* old = target_.get(); old && tinted_) old->SetColor(baseColor_);
    target_ = g;
    tinted_ = false;
    if (g) baseColor_ = g->color();
    ApplyTint();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) down_ = false;
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = target_.get();
    if (!g) return;
    // Someone else changed the colour since we tinted it (a fade): that is the new base.
    if (tinted_) {
        // A white base pressed at 0.78 shows 0.78, which equals lastShown_ on release, so white
        // returns. Using the shown colour as base each time would compound: 0.78 × 0.78 = 0.61.
        Color shown = g->color();
        if (!(shown == lastShown_)) baseColor_ = shown;
    } else {
        baseColor_ = g->color();
    }
    Color tint = !interactable_ ? disabledColor : (isPressed() ? pressedColor : normalColor);
    lastShown_ = baseColor_ * tint;
    g->SetColor(lastShown_);
    tinted_ = true;
}

void Button::OnPointerEnter(PointerEventData&) {
    inside_ = true;
    ApplyTint();
}
void Button::OnPointerExit(PointerEventData&) {
    inside_ = false;
    ApplyTint();
}
void Button::OnPointerDown(PointerEventData&) {
    if (!interactable_) return;
    down_ = true;
    // A press counts as inside even if no enter event came first, since isPressed needs both
    // flags.
    inside_ = true;
    ApplyTint();
}
void Button::OnPointerUp(PointerEventData&) {
    down_ = false;
    ApplyTint();
}
void Button::OnPointerClick(PointerEventData&) {
    if (!interactable_ || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::LoadSettings(const nlohmann::json& s, const ObjectResolver& resolver) {
    if (s.contains("interactable") && s["interactable"].is_boolean()) interactable_ = s["interactable"].get<bool>();
    if (s.contains("normalColor")) normalColor = ColorFromJson(s["normalColor"], normalColor);
    if (s.contains("pressedColor")) pressedColor = ColorFromJson(s["pressedColor"], pressedColor);
    if (s.contains("disabledColor")) disabledColor = ColorFromJson(s["disabledColor"], disabledColor);
    if (s.contains("targetGraphic") && s["targetGraphic"].is_string()) {
        if (GameObject* go = resolver.FindObject(s["targetGraphic"].get<std::string>())) target_ = go->GetComponent<Graphic>();
    }
}

}  // namespace engine
