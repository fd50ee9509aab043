#include "ui/anim/ScriptAnimBase.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "ui/windows/UiSettings.h"

namespace game {

float ScriptAnimBase::PlayTime() const { return std::max(0.0f, clock - thisTimeDelay); }

float ScriptAnimBase::NormalizeTime() const {
    if (duration == 0) return 1;
    return std::clamp(PlayTime() / duration, 0.0f, 1.0f);
}

void ScriptAnimBase::Play() { Play(delay, nullptr); }
void ScriptAnimBase::Play(float delaySeconds) { Play(delaySeconds, nullptr); }
void ScriptAnimBase::Play(std::function<void()> onFinish) { Play(delay, std::move(onFinish)); }

void ScriptAnimBase::Play(float delaySeconds, std::function<void()> onFinish) {
    if (resetOnPlay) ResetParam();
    isFinish = false;
    isPlay = true;
    clock = 0;
    thisTimeDelay = delaySeconds;
    funcOnFinish = std::move(onFinish);
    dir = !reverse;
    DoOnPlay();
}

void ScriptAnimBase::Stop() {
    isPlay = false;
    DoOnStop();
}

void ScriptAnimBase::OnPoolDespawn() { ResetParam(); }

void ScriptAnimBase::ResetParam() {
    isFinish = false;
    isPlay = false;
    funcOnFinish = nullptr;
    clock = 0;
    thisTimeDelay = delay;
    dir = !reverse;
}

void ScriptAnimBase::Awake() {
    thisTimeDelay = delay;
    dir = !reverse;
}

void ScriptAnimBase::OnEnable() {
    DoOnEnable();
    if (autoStart) Play(delay, [this] { InvokeAutoStartFinishEvent(); });
}

void ScriptAnimBase::InvokeAutoStartFinishEvent() {
    autoStartFinishEvent.Invoke();
}

void ScriptAnimBase::Update() {
    if (!isPlay) return;
    clock += engine::Time::deltaTime();
    if (clock - thisTimeDelay < 0) return;
    DoOnUpdate();
    // DoOnUpdate may have stopped or restarted the play.
    if (!isPlay) return;
    if (clock - thisTimeDelay < duration) return;
    // End of a pass. The delay stays inside the clock, so it is waited only once per play.
    if (loop) {
        clock -= duration;
        if (pingPang) dir = !dir;
    } else if (pingPang && dir != reverse) {
        dir = !dir;
        clock -= duration;
    } else {
        isFinish = true;
        isPlay = false;
        DoOnFinish();
    }
}

void ScriptAnimBase::DoOnFinish() {
    // Copied: the action may start a new play, which replaces funcOnFinish while it runs.
    auto fn = funcOnFinish;
    if (fn) fn();
}

void ScriptAnimBase::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    settings::Read(s, "autoStart", autoStart);
    settings::Read(s, "loop", loop);
    settings::Read(s, "pingPang", pingPang);
    settings::Read(s, "reverse", reverse);
    settings::Read(s, "duration", duration);
    settings::Read(s, "delay", delay);
    settings::Read(s, "resetOnPlay", resetOnPlay);
    ReadFinishEvent(s, r);
}

// The finish event of a template names what happens by object paths of the same template:
//   {"object": "Tip", "setActive": false}      show or hide an object
//   {"play": "Tip/Fade"}                       play the (first) script animation on an object
//   {"destroy": "Tip"}                         destroy an object
void ScriptAnimBase::ReadFinishEvent(const nlohmann::json& s, const engine::ObjectResolver& r) {
    auto it = s.find("autoStartFinishEvent");
    if (it == s.end() || !it->is_array()) return;
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        engine::GameObject* go = nullptr;
        if (entry.contains("setActive") && entry["setActive"].is_boolean()) {
            settings::ReadObject(entry, "object", r, go);
            if (!go) continue;
            bool on = entry["setActive"].get<bool>();
            engine::Ref<engine::GameObject> ref(go);
            autoStartFinishEvent.AddListener([ref, on] {
                if (auto* g = ref.get()) g->SetActive(on);
            });
        } else if (entry.contains("play")) {
            settings::ReadObject(entry, "play", r, go);
            ScriptAnimBase* anim = go ? go->GetComponent<ScriptAnimBase>() : nullptr;
            if (!anim) continue;
            engine::Ref<ScriptAnimBase> ref(anim);
            autoStartFinishEvent.AddListener([ref] {
                if (auto* a = ref.get()) a->Play();
            });
        } else if (entry.contains("destroy")) {
            settings::ReadObject(entry, "destroy", r, go);
            if (!go) continue;
            engine::Ref<engine::GameObject> ref(go);
            autoStartFinishEvent.AddListener([ref] {
                if (auto* g = ref.get()) engine::Object::Destroy(g);
            });
        }
    }
}

}  // namespace game
