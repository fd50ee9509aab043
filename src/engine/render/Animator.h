#pragma once
// A state machine of animation clips. Each state plays a clip; transitions move between states when
// their conditions on the parameters hold (triggers, bools, floats, integers), optionally only after
// the state has played to an exit time, and blend the two states over a cross-fade. The game can also
// jump (Play) or cross-fade (CrossFade) to a state by name.
//
// Template settings:
//   {"defaultState": "idle",
//    "states": [{"name": "idle", "speed": 1, "clip": {...AnimationClip...}}, ...],
//    "parameters": [{"name": "get", "type": "trigger"}, {"name": "relive", "type": "bool", "default": false}],
//    "transitions": [{"from": "idle" (or "any"), "to": "got", "duration": 0.1, "hasExitTime": false,
//                     "exitTime": 1, "conditions": [{"parameter": "get", "mode": "if"}]}]}
// Condition modes: "if", "ifNot", "greater", "less", "equals", "notEqual" (with "threshold").
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/render/AnimationClip.h"

namespace engine {

class Animator : public Component {
public:
    enum class ParamType { Float, Int, Bool, Trigger };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Condition {
        std::string parameter;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        std::string from;  // "" or "any": from every state
        std::string to;
        float duration = 0;  // seconds of cross-fade
        bool hasExitTime = false;
        float exitTime = 1;  // normalised time of the source state
        std::vector<Condition> conditions;
    };
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        float speed = 1;
    };

    std::vector<State> states;
    std::vector<Transition> transitions;
    std::string defaultState;
    float speed = 1;

    void AddState(const std::string& name, std::shared_ptr<AnimationClip> clip, float stateSpeed = 1);
    void AddParameter(const std::string& name, ParamType type, float defaultValue = 0);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    // Jumps to a state at a normalised time (no blending).
    void Play(const std::string& stateName, float normalizedTime = 0);
    // Blends into a state over a share of its length, or over seconds.
    void CrossFade(const std::string& stateName, float normalizedDuration);
    void CrossFadeInFixedTime(const std::string& stateName, float seconds);

    const std::string& currentStateName() const { return current_.name; }
    bool IsInState(const std::string& stateName) const { return current_.name == stateName; }
    float normalizedTime() const;
    bool IsInTransition() const { return fadeDuration_ > 0; }
    bool HasState(const std::string& stateName) const { return FindState(stateName) != nullptr; }

    // Advances by `dt` seconds and applies the pose (the engine calls it every frame).
    void Step(float dt);

    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Param {
        ParamType type = ParamType::Float;
        float value = 0;
    };
    struct Playing {
        std::string name;
        const State* state = nullptr;
        float time = 0;
    };
    const State* FindState(const std::string& name) const;
    bool ConditionsHold(const Transition& t) const;
    void ConsumeTriggers(const Transition& t);
    void StartFade(const std::string& stateName, float seconds);
    void CheckTransitions();
    void ApplyPose();

    std::map<std::string, Param, std::less<>> params_;
    Playing current_, previous_;
    float fadeTime_ = 0, fadeDuration_ = 0;
    std::vector<AnimSample> samples_, fromSamples_;
};

}  // namespace engine
