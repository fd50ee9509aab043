#pragma once
// A button: a click (down and up on it) calls its listeners while it is interactable. While a finger
// holds it, it is pressed and tints its target graphic (its own image by default) with the pressed
// colour; a button that is not interactable shows the disabled colour and ignores the pointer.
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Signal.h"

namespace engine {

class Graphic;

class Button : public Component, public IPointerEnterHandler, public IPointerExitHandler,
               public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Signal<> onClick;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Held by a finger that is still over it.
    bool isPressed() const { return down_ && inside_; }

    Graphic* targetGraphic() const { return target_.get(); }
    void SetTargetGraphic(Graphic* g);
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void ApplyTint();
    Ref<Graphic> target_;
    Color baseColor_ = Color::white();  // the target's own colour, which the tint multiplies
    bool interactable_ = true;
    bool down_ = false, inside_ = false;
    bool tinted_ = false;
    Color lastShown_;
};

}  // namespace engine
