/*
 * Plays one named state at a time, each with an optional clip, and can fade into it from the state
 * before. A step advances the clocks, ends a finished fade, follows at most one transition and
 * then writes the pose. Parameters set by game code only take effect when a step checks the
 * transitions, while Play and the cross-fade calls change the state and write the pose at once.
 * The playing states are pointers into `states` kept together with their names, so anything that
 * changes that vector must look them up again.
 */
#include "engine/render/Animator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace engine {

void Animator::AddState(const std::string& name, std::shared_ptr<AnimationClip> clip, float stateSpeed) {
    states.push_back({name, std::move(clip), stateSpeed});
    // The first state added becomes the default unless one was chosen before.
    if (defaultState.empty()) defaultState = name;
    // The vector may have moved: find the playing states again by name.
    current_.state = FindState(current_.name);
    previous_.state = FindState(previous_.name);
}

// Adding a name again replaces its type and resets its value.
void Animator::AddParameter(const std::string& name, ParamType type, float defaultValue) {
    params_[name] = {type, defaultValue};
}

// With duplicate names the first state added is found.
const Animator::State* Animator::FindState(const std::string& name) const {
    for (const State& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// Setting a parameter the controller does not have is an authoring slip: say so, change nothing.
#define ANIMATOR_PARAM(name, kind)                                                                 \
    auto it = params_.find(name);                                                                  \
    if (it == params_.end() || it->second.type != (kind)) {                                        \
        Log::Warning("Animator " + gameObject()->name + ": parameter '" + (name) + "' does not exist"); \
        return;                                                                                    \
    }

// The macro declares `it` and returns from the setter when the name or type does not match, so the
// assignment after it runs only for a matching parameter. A trigger stays at 1 until a transition
// consumes it or ResetTrigger clears it.
void Animator::SetTrigger(const std::string& name) { ANIMATOR_PARAM(name, ParamType::Trigger) it->second.value = 1; }
void Animator::ResetTrigger(const std::string& name) { ANIMATOR_PARAM(name, ParamType::Trigger) it->second.value = 0; }
void Animator::SetBool(const std::string& name, bool v) { ANIMATOR_PARAM(name, ParamType::Bool) it->second.value = v ? 1.0f : 0.0f; }
void Animator::SetFloat(const std::string& name, float v) { ANIMATOR_PARAM(name, ParamType::Float) it->second.value = v; }
// All parameter types share one float value, so integers beyond 16777216 may be rounded.
void Animator::SetInteger(const std::string& name, int v) {
    ANIMATOR_PARAM(name, ParamType::Int) it->second.value = static_cast<float>(v);
}
#undef ANIMATOR_PARAM

// The getters neither warn nor check the type: an unknown name reads as false or 0, and a float of
// 0.5 reads as true here but as 0 through GetInteger.
bool Animator::GetBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second.value != 0;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0.0f : it->second.value;
}
int Animator::GetInteger(const std::string& name) const { return static_cast<int>(GetFloat(name)); }

// Not wrapped for loops: 1.25 seconds into a clip of length 0.5 gives 2.5. A state without a clip,
// or with one of zero length, counts as finished, so an exit time of 1 passes at once.
float Animator::normalizedTime() const {
    if (!current_.state || !current_.state->clip || current_.state->clip->length <= 0) return 1;
    return current_.time / current_.state->clip->length;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    const State* s = FindState(stateName);
    if (!s) {
        Log::Warning("Animator " + gameObject()->name + ": state '" + stateName + "' could not be found");
        return;
    }
    // The start is a fraction of the clip: 0.5 of a 2 second clip begins at 1 second. Any running
    // fade is dropped, and a state already playing restarts.
    current_ = {stateName, s, s->clip ? normalizedTime * s->clip->length : 0};
    previous_ = {};
    fadeTime_ = fadeDuration_ = 0;
    ApplyPose();
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration) {
    const State* s = FindState(stateName);
    float len = s && s->clip ? s->clip->length : 0;
    CrossFadeInFixedTime(stateName, normalizedDuration * len);
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds) {
    if (!FindState(stateName)) {
        Log::Warning("Animator " + gameObject()->name + ": state '" + stateName + "' could not be found");
        return;
    }
    StartFade(stateName, seconds);
    ApplyPose();
}

void Animator::StartFade(const std::string& stateName, float seconds) {
    const State* s = FindState(stateName);
    // With no duration, or nothing playing to fade from, this is a plain cut.
    if (seconds <= 0 || !current_.state) {
        current_ = {stateName, s, 0};
        previous_ = {};
        fadeTime_ = fadeDuration_ = 0;
        return;
    }
    // The old state must be saved before `current_` is overwritten. If a fade was still running,
    // its source is dropped and the new fade starts from the state it was leading to.
    previous_ = current_;
    current_ = {stateName, s, 0};
    fadeTime_ = 0;
    fadeDuration_ = seconds;
}

// All conditions must hold. An unknown parameter fails the transition, and an empty list passes,
// which serves transitions that only wait for an exit time.
bool Animator::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it == params_.end()) return false;
        float v = it->second.value;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            // An exact float comparison, suited to whole numbers.
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Called only for the transition that is taken, so a trigger set too early stays pending until the
// other requirements are met. Other parameter types keep their values.
void Animator::ConsumeTriggers(const Transition& t) {
    for (const Condition& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == ParamType::Trigger) it->second.value = 0;
    }
}

// The order of `transitions` is their priority: the first that passes is taken and the rest wait
// for the next step.
void Animator::CheckTransitions() {
    for (const Transition& t : transitions) {
        bool any = t.from.empty() || t.from == "any";
        if (!any && t.from != current_.name) continue;
        if (any && t.to == current_.name) continue;  // a state does not re-enter itself from "any"
        // An exit time of 0.8 on a 2 second clip passes from 1.6 seconds on. As the time is not
        // wrapped, it keeps passing in later loops.
        if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
        // With neither a condition nor an exit time a transition would fire immediately, so it is
        // ignored.
        if (t.conditions.empty() && !t.hasExitTime) continue;
        if (!ConditionsHold(t)) continue;
        ConsumeTriggers(t);
        StartFade(t.to, t.duration);
        return;
    }
}

// Starts the default state only when nothing plays; an animator enabled again carries on where it
// stopped.
void Animator::OnEnable() {
    if (!current_.state && !defaultState.empty() && FindState(defaultState)) Play(defaultState);
}

void Animator::Update() { Step(Time::deltaTime()); }

void Animator::Step(float dt) {
    // Repeated here because states may be added after OnEnable has run.
    if (!current_.state && !defaultState.empty() && FindState(defaultState)) Play(defaultState);
    if (!current_.state) return;
    // The two speeds multiply: 2 on the animator and 0.5 on the state play at normal rate.
    float rate = speed * current_.state->speed;
    current_.time += dt * rate;
    if (fadeDuration_ > 0) {
        if (previous_.state) previous_.time += dt * speed * previous_.state->speed;
        // The fade runs on plain `dt`, so a 0.5 second fade takes that long whatever the playback
        // speeds are.
        fadeTime_ += dt;
        if (fadeTime_ >= fadeDuration_) {
            fadeTime_ = fadeDuration_ = 0;
            previous_ = {};
        }
    }
    // Checked after the clocks, so an exit time reached in this step counts, and before the pose,
    // so a state entered here is already sampled in this step.
    CheckTransitions();
    ApplyPose();
}

void Animator::ApplyPose() {
    if (!current_.state || !current_.state->clip) return;
    // SampleClip appends, so last step's samples have to be cleared first.
    samples_.clear();
    SampleClip(*current_.state->clip, current_.time, *gameObject(), samples_);
    if (fadeDuration_ > 0 && previous_.state && previous_.state->clip) {
        fromSamples_.clear();
        SampleClip(*previous_.state->clip, previous_.time, *gameObject(), fromSamples_);
        // 0.1 seconds into a 0.4 second fade the weight is 0.25, so a value going from 0 to 1 is
        // written as 0.25.
        float w = Clamp01(fadeTime_ / fadeDuration_);
        // Only properties animated by the new clip are blended and written. Where the old clip has
        // no sample for one, the blend starts from the value now on the object.
        for (AnimSample& s : samples_) {
            float from = ReadProperty(*s.target, s.property);
            // Runs through all matches, so the last one wins, as it does when samples are applied.
            for (const AnimSample& f : fromSamples_)
                if (f.target == s.target && f.property == s.property) from = f.value;
            s.value = Lerp(from, s.value, w);
        }
    }
    ApplySamples(samples_);
}

// Adds to whatever states and transitions exist already. Entries lacking a required name or target
// are skipped without a warning.
void Animator::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    const std::string where = "Animator " + gameObject()->name;
    if (s.contains("speed") && s["speed"].is_number()) speed = s["speed"].get<float>();
    if (s.contains("states") && s["states"].is_array()) {
        for (auto& st : s["states"]) {
            if (!st.is_object() || !st.contains("name") || !st["name"].is_string()) continue;
            std::shared_ptr<AnimationClip> clip;
            if (st.contains("clip")) {
                // A copy, since the settings are const and a clip without a name takes its state's
                // name, which FromJson requires.
                nlohmann::json c = st["clip"];
                if (c.is_object() && !c.contains("name")) c["name"] = st["name"];
                // May be null for an unusable description; the state is added all the same and
                // plays without changing any object.
                clip = AnimationClip::FromJson(c, where);
            }
            AddState(st["name"].get<std::string>(), clip, st.value("speed", 1.0f));
        }
    }
    // Read after the states so that it overrides the default AddState picked.
    if (s.contains("defaultState") && s["defaultState"].is_string()) defaultState = s["defaultState"].get<std::string>();
    if (s.contains("parameters") && s["parameters"].is_array()) {
        for (auto& p : s["parameters"]) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) continue;
            std::string type = p.value("type", "float");
            // An unknown type becomes a float parameter, just as an unknown condition mode below
            // becomes `If`.
            ParamType t = type == "trigger" ? ParamType::Trigger
                          : type == "bool"  ? ParamType::Bool
                          : type == "int"   ? ParamType::Int
                                            : ParamType::Float;
            float def = 0;
            // Accepts true and false as well as numbers, stored as 1 and 0 whatever the type.
            if (p.contains("default")) {
                if (p["default"].is_boolean()) def = p["default"].get<bool>() ? 1.0f : 0.0f;
                else if (p["default"].is_number()) def = p["default"].get<float>();
            }
            AddParameter(p["name"].get<std::string>(), t, def);
        }
    }
    if (s.contains("transitions") && s["transitions"].is_array()) {
        for (auto& tj : s["transitions"]) {
            if (!tj.is_object() || !tj.contains("to") || !tj["to"].is_string()) continue;
            Transition t;
            // Left out, `from` is empty, which CheckTransitions treats as any state.
            t.from = tj.value("from", "");
            t.to = tj["to"].get<std::string>();
            t.duration = tj.value("duration", 0.0f);
            t.hasExitTime = tj.value("hasExitTime", false);
            // By default an exit time waits for one full pass of the clip.
            t.exitTime = tj.value("exitTime", 1.0f);
            if (tj.contains("conditions") && tj["conditions"].is_array()) {
                for (auto& cj : tj["conditions"]) {
                    if (!cj.is_object() || !cj.contains("parameter")) continue;
                    Condition c;
                    c.parameter = cj["parameter"].get<std::string>();
                    std::string mode = cj.value("mode", "if");
                    c.mode = mode == "ifNot"      ? ConditionMode::IfNot
                             : mode == "greater"  ? ConditionMode::Greater
                             : mode == "less"     ? ConditionMode::Less
                             : mode == "equals"   ? ConditionMode::Equals
                             : mode == "notEqual" ? ConditionMode::NotEqual
                                                  : ConditionMode::If;
                    c.threshold = cj.value("threshold", 0.0f);
                    t.conditions.push_back(c);
                }
            }
            // Appended in authored order, which CheckTransitions uses as priority.
            transitions.push_back(std::move(t));
        }
    }
}

}  // namespace engine
