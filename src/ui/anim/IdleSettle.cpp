#include "ui/anim/IdleSettle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "ui/anim/ScriptAnimBase.h"
#include "ui/windows/UiSettings.h"

namespace game {

void IdleSettle::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) { settings::Read(s, "seconds", seconds); }

void IdleSettle::Start() {
    for (ScriptAnimBase* a : gameObject()->GetComponents<ScriptAnimBase>())
        if (a->loop) loops_.emplace_back(a);
}

void IdleSettle::OnEnable() {
    // A row shown again (a list rebuilt, a window reopened) starts moving as it did at first.
    quiet_ = 0;
    settling_ = false;
    for (auto& ref : loops_)
        if (auto* a = ref.get()) a->loop = true;
}

bool IdleSettle::InputThisFrame() {
    using engine::Input;
    // Presses that came and went within one frame count too (their edges).
    bool any = Input::touchCount() > 0 || !Input::touchEvents().empty();
    for (int b = 0; b < 3 && !any; ++b) any = Input::GetMouseButton(b) || Input::GetMouseButtonUp(b);
    for (int k = 0; k < static_cast<int>(engine::KeyCode::Count) && !any; ++k) {
        const auto key = static_cast<engine::KeyCode>(k);
        any = Input::GetKey(key) || Input::GetKeyUp(key);
    }
    const engine::Vector2 mouse = Input::mousePosition();
    if (haveMouse_ && (mouse.x != mouse_.x || mouse.y != mouse_.y)) any = true;
    mouse_ = mouse;
    haveMouse_ = true;
    return any;
}

void IdleSettle::Update() {
    if (InputThisFrame()) {
        quiet_ = 0;
        if (!settling_) return;
        settling_ = false;
        for (auto& ref : loops_) {
            ScriptAnimBase* a = ref.get();
            if (!a) continue;
            a->loop = true;
            // One that already came to rest starts again from where it stopped.
            if (!a->isPlay && a->enabled()) a->Play();
        }
        return;
    }
    if (settling_) return;
    quiet_ += engine::Time::unscaledDeltaTime();
    if (quiet_ < seconds) return;
    // Each plays out its pass (a ping-pong one comes back to its start) and stops there.
    settling_ = true;
    for (auto& ref : loops_)
        if (auto* a = ref.get()) a->loop = false;
}

}  // namespace game
