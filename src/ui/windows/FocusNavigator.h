#pragma once
// Moving through the windows without a pointer: the arrow keys (and a gamepad's D-pad, which the
// backend reports as them) move a visible focus frame to the nearest button in that direction, and
// Return (a gamepad's A) presses the focused button as a click would. Only buttons a click could reach
// take the focus: the topmost graphic at the button's centre must be the button's own, so a window's
// shade keeps the focus inside the window in front. Up and down from a row of the song list stay in
// the list, scrolling it when no row that way is in sight, and leave it only at its ends. A touch or click hides the frame until an
// arrow is pressed again. The back key (Escape, the pad's B) stays the window manager's.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class UIScrollList;

class FocusNavigator : public engine::Component {
public:
    // The focused button while the frame shows; null otherwise.
    engine::Button* focused() const;
    bool frameShown() const;

protected:
    void Update() override;
    void LateUpdate() override;

private:
    bool Reachable(engine::Button* b) const;
    // The nearest reachable button that way (the top left one without `from`), only among the
    // buttons of `within` when given.
    engine::Button* Step(engine::Button* from, int dx, int dy, const UIScrollList* within) const;
    bool ScrollToward(UIScrollList* list, int dy);
    void PlaceFrame();

    engine::Ref<engine::Button> focus_;
    engine::Ref<engine::GameObject> frame_;
    bool shown_ = false;
};

}  // namespace game
