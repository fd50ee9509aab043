/*
 * Hands out the current engine's input state through static getters, so a caller sees what the
 * backend last wrote for the frame. Those getters need a current engine, while dropped files wait
 * in a process-wide list that works without one.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

#include <utility>

namespace engine {
namespace {
InputState& S() { return Engine::Current()->input(); }
int K(KeyCode k) { return static_cast<int>(k); }
// Kept apart from the frame's input: a drop is handled whenever the game is ready for it, not only
// in the frame it arrived.
std::vector<std::string>& Dropped() {
    static std::vector<std::string> files;
    return files;
}
}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    // An index outside the list gives a default Touch, which reads as finger 0 in phase Began, so
    // compare with touchCount() first.
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
// A reference into the live state: copy the list to keep it past this frame.
const std::vector<Touch>& Input::touches() { return S().touches; }
const std::vector<TouchEvent>& Input::touchEvents() { return S().touchEvents; }
double Input::frameTime() { return S().frameTime; }
// The index is not range-checked, so the key must be below KeyCode::Count.
bool Input::GetKey(KeyCode key) { return S().keys[K(key)]; }
bool Input::GetKeyDown(KeyCode key) { return S().keysDown[K(key)]; }
bool Input::GetKeyUp(KeyCode key) { return S().keysUp[K(key)]; }
Vector2 Input::mousePosition() { return S().mousePosition; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouseButtons[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[b]; }
const std::vector<int>& Input::scancodesDown() { return S().scancodesDown; }
const std::vector<int>& Input::padButtonsDown() { return S().padButtonsDown; }
void Input::SetLaneInputSuspended(bool on) {
    // Does nothing when there is no current engine.
    if (Engine* e = Engine::Current()) e->laneInputSuspended = on;
}
void Input::SetLaneKeyLine(float y) { Engine::Current()->laneKeyLine = y; }
float Input::laneKeyLine() { return Engine::Current()->laneKeyLine; }
void Input::PushDroppedFile(std::string path) { Dropped().push_back(std::move(path)); }
// Swaps in an empty list, so each file is handed out once.
std::vector<std::string> Input::TakeDroppedFiles() { return std::exchange(Dropped(), {}); }

}  // namespace engine
