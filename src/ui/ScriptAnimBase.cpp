/*
 * Keeps time for scripted animations. Play resets the state and starts the clock; Update advances
 * it, calls DoOnUpdate once the delay has passed, and at the end of a pass loops, turns back or
 * finishes. Subclasses work through the DoOn hooks and read their progress from NormalizeTime. The
 * clock includes the delay, which PlayTime subtracts again.
 */
#include "ui/ScriptAnimBase.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "ui/UiSettings.h"

namespace game {

float ScriptAnimBase::PlayTime() const { return std::max(0.0f, clock - thisTimeDelay); }

float ScriptAnimBase::NormalizeTime() const {
    // A zero duration counts as complete, which also avoids dividing by zero.
    if (duration == 0) return 1;
    return std::clamp(PlayTime() / duration, 0.0f, 1.0f);
}

void ScriptAnimBase::Play() { Play(delay, nullptr); }
void ScriptAnimBase::Play(float delaySeconds) { Play(delaySeconds, nullptr); }
void ScriptAnimBase::Play(std::function<void()> onFinish) { Play(delay, std::move(onFinish)); }

void ScriptAnimBase::Play(float delaySeconds, std::function<void()> onFinish) {
    // Must come before the assignments below, since ResetParam clears the play flag and finish
    // action and restores the default delay.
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
    // Runs on each enable, so an object switched off and on again restarts its animation.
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
        // Subtracting instead of zeroing keeps the overshoot: with duration 1, a pass that ends at
        // 1.05 starts the next at 0.05.
        clock -= duration;
        if (pingPang) dir = !dir;
    } else if (pingPang && dir != reverse) {
        // Play sets dir to the opposite of reverse, so this branch is taken at the end of the
        // first pass. After the flip the two are equal, and the way back ends in the finish
        // branch.
        dir = !dir;
        clock -= duration;
    } else {
        // The flags are set before DoOnFinish, so a new play started by the finish action is not
        // switched off again.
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

void ScriptAnimBase::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    settings::Read(s, "autoStart", autoStart);
    settings::Read(s, "loop", loop);
    settings::Read(s, "pingPang", pingPang);
    settings::Read(s, "reverse", reverse);
    settings::Read(s, "duration", duration);
    settings::Read(s, "delay", delay);
    settings::Read(s, "resetOnPlay", resetOnPlay);
}

}  // namespace game
