#pragma once
// The timing of every script animation: an optional delay, passes of `duration` seconds, looping,
// ping-pong, reversal, a finish action, and a reset when a pooled object goes back to its pool.
// Concrete animations only say what a moment of the animation looks like (DoOnUpdate and friends).
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Signal.h"
#include "engine/pool/PoolManager.h"

namespace game {

class ScriptAnimBase : public engine::Component, public engine::IOnPoolDespawn {
public:
    // --- template settings ---
    bool autoStart = false;
    bool loop = false;
    bool pingPang = false;
    bool reverse = false;
    float duration = 1;
    float delay = 0;
    bool resetOnPlay = true;
    // Invoked when a play that started by itself (autoStart) finishes.
    engine::Signal<> autoStartFinishEvent;

    // --- run-time state ---
    bool isPlay = false;
    bool isFinish = false;
    float clock = 0;
    float thisTimeDelay = 0;
    bool dir = true;  // true while running forwards
    std::function<void()> funcOnFinish;

    float PlayTime() const;
    float NormalizeTime() const;

    void Play();
    void Play(float delaySeconds);
    void Play(std::function<void()> onFinish);
    void Play(float delaySeconds, std::function<void()> onFinish);
    void Stop();

    // A pooled object going back into its pool resets every animation on it.
    void OnPoolDespawn() override;
    virtual void ResetParam();

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    // Set-up when the component is created; subclasses fill in their default target after this.
    void Awake() override;
    void Start() override {}
    void OnEnable() override;
    void Update() override;

    virtual void DoOnEnable() {}
    virtual void DoOnPlay() {}
    virtual void DoOnStop() {}
    virtual void DoOnFinish();
    virtual void DoOnUpdate() {}

    void InvokeAutoStartFinishEvent();

private:
    void ReadFinishEvent(const nlohmann::json& settings, const engine::ObjectResolver& resolver);
};

}  // namespace game
