/*
 * Carries out a background's phase changes through four kinds of module: animator cross-fades,
 * objects switched on and off, tweens played forwards or backwards, and a chain of masks. Each
 * LoadSettings turns names from JSON into references, and a set's position in its list is the
 * phase it belongs to. Names that don't resolve keep their place as null entries, which the play
 * code skips. For objects and tweens, the "add" sets pile up from phase to phase, while the "own"
 * sets show in their phase alone. LoadSettings has to run before the battle start, or the lists
 * are still empty.
 */
#include "battle_view/BgPhaseModules.h"

#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "ui/anim/ScriptAnimBase.h"

namespace game {
namespace {

// Reads one set per array element and keeps empty sets too, so that index i stays phase i. A
// missing key, or a value that isn't an array, gives no sets.
template <class Set, class ReadOne>
std::vector<Set> ReadSets(const nlohmann::json& s, const char* key, ReadOne readOne) {
    std::vector<Set> out;
    auto it = s.find(key);
    if (it == s.end() || !it->is_array()) return out;
    for (const auto& set : *it) out.push_back(readOne(set));
    return out;
}

BgPhaseCrossFadeAnimators ReadAnimators(const nlohmann::json& list, const engine::ObjectResolver& resolver) {
    BgPhaseCrossFadeAnimators out;
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        BgPhaseCrossFadeAnimator entry;
        if (item.is_object()) {
            if (auto a = item.find("animator"); a != item.end() && a->is_string()) {
                if (engine::GameObject* go = resolver.FindObject(a->get<std::string>())) entry.animator = go->GetComponent<engine::Animator>();
            }
            entry.toState = item.value("toState", std::string());
            entry.duration = item.value("duration", 0.0f);
        }
        // The entry is added even when no animator was found; CrossFade passes over it.
        out.push_back(entry);
    }
    return out;
}

// Returns the value whatever its type, as the readers check for an array themselves. The fallback
// is static so that the reference outlives the call.
const nlohmann::json& Member(const nlohmann::json& s, const char* key) {
    static const nlohmann::json none = nlohmann::json::array();
    auto it = s.find(key);
    return it == s.end() ? none : *it;
}

// Gives null for a phase outside the list, so a phase the background has no set for is passed over
// by the callers. The pointer holds only until the list is loaded again.
template <class Set>
const Set* SetAt(const std::vector<Set>& sets, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(sets.size()) ? &sets[static_cast<size_t>(index)] : nullptr;
}

void SetObjectsActive(const BgPhaseObjects& set, bool active) {
    for (const auto& ref : set)
        if (engine::GameObject* go = ref.get()) go->SetActive(active);
}

}  // namespace

BgPhaseObjects ReadBgObjects(const nlohmann::json& list, const engine::ObjectResolver& resolver) {
    BgPhaseObjects out;
    if (!list.is_array()) return out;
    for (const auto& item : list) out.emplace_back(item.is_string() ? resolver.FindObject(item.get<std::string>()) : nullptr);
    return out;
}

BgPhaseTweens ReadBgTweens(const nlohmann::json& list, const engine::ObjectResolver& resolver) {
    BgPhaseTweens out;
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        engine::GameObject* go = item.is_string() ? resolver.FindObject(item.get<std::string>()) : nullptr;
        // For masks the place in the list matters: entry 0 is lifted in phase 1, so dropping an
        // unresolved name would move every later mask one phase forward.
        out.emplace_back(go ? go->GetComponent<ScriptAnimBase>() : nullptr);
    }
    return out;
}

// ---------------------------------------------------------------- animator cross-fades

void BgPhaseAnimatorCrossFadeModule::CrossFade(const BgPhaseCrossFadeAnimators& set) {
    for (const BgPhaseCrossFadeAnimator& entry : set)
        if (engine::Animator* animator = entry.animator.get()) animator->CrossFadeInFixedTime(entry.toState, entry.duration);
}

void BgPhaseAnimatorCrossFadeModule::OnBattleStart() { CrossFade(beforeStartAnimators); }

void BgPhaseAnimatorCrossFadeModule::ChangePhase(int32_t phase) {
    if (const BgPhaseCrossFadeAnimators* set = SetAt(phaseAnimators, phase)) CrossFade(*set);
}

void BgPhaseAnimatorCrossFadeModule::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    beforeStartAnimators = ReadAnimators(Member(s, "beforeStartAnimators"), r);
    phaseAnimators = ReadSets<BgPhaseCrossFadeAnimators>(s, "phaseAnimators", [&](const nlohmann::json& j) { return ReadAnimators(j, r); });
    finishAnimators = ReadAnimators(Member(s, "finishAnimators"), r);
    endToStartAnimators = ReadAnimators(Member(s, "endToStartAnimators"), r);
}

// ---------------------------------------------------------------- objects

void BgPhaseObjectModule::OnBattleStart() {
    SetObjectsActive(beforeStartObjs, false);
    // Counting starts at 1 because the battle opens in phase 0, so that phase's added objects are
    // left as they stand.
    for (size_t i = 1; i < phaseAddObjs.size(); ++i) SetObjectsActive(phaseAddObjs[i], false);
    if (!phaseOwnObjs.empty()) SetObjectsActive(phaseOwnObjs[0], true);
}

void BgPhaseObjectModule::ChangePhase(int32_t phase) {
    if (const BgPhaseObjects* added = SetAt(phaseAddObjs, phase)) SetObjectsActive(*added, true);
    // Every own set is written, not just the one being left, so phases may be skipped or repeated.
    // With 3 sets, phase 3 turns them all off. An object named in two sets ends up as the last of
    // them says, since later sets overwrite earlier ones.
    for (size_t i = 0; i < phaseOwnObjs.size(); ++i) SetObjectsActive(phaseOwnObjs[i], static_cast<int32_t>(i) == phase);
}

void BgPhaseObjectModule::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    auto read = [&](const nlohmann::json& j) { return ReadBgObjects(j, r); };
    beforeStartObjs = read(Member(s, "beforeStartObjs"));
    phaseAddObjs = ReadSets<BgPhaseObjects>(s, "phaseAddObjs", read);
    phaseOwnObjs = ReadSets<BgPhaseObjects>(s, "phaseOwnObjs", read);
    finishObjs = read(Member(s, "finishObjs"));
}

// ---------------------------------------------------------------- tweens

void BgPhaseTweenModule::TweenShow(ScriptAnimBase* tween) {
    if (!tween) return;
    // The forward direction of these animations is the one that hides, so showing plays them in
    // reverse. The masks further down work the other way round.
    tween->reverse = true;
    tween->Play();
    tween->gameObject()->SetActive(true);
}

void BgPhaseTweenModule::TweenHide(ScriptAnimBase* tween) {
    if (!tween) return;
    tween->reverse = false;
    // The object is switched off only when the animation ends. It may be gone by then, so the
    // callback holds a reference it can check instead of a plain pointer.
    engine::Ref<engine::GameObject> target(tween->gameObject());
    tween->Play([target] {
        if (engine::GameObject* go = target.get()) go->SetActive(false);
    });
}

void BgPhaseTweenModule::OnBattleStart() {
    for (const auto& t : beforeStartObjs) TweenHide(t.get());
    // As with the objects, the added set of phase 0 is not hidden, and the own set of phase 0 is
    // shown below.
    for (size_t i = 1; i < phaseAddObjs.size(); ++i)
        for (const auto& t : phaseAddObjs[i]) TweenHide(t.get());
    if (!phaseOwnObjs.empty())
        for (const auto& t : phaseOwnObjs[0]) TweenShow(t.get());
}

void BgPhaseTweenModule::ChangePhase(int32_t phase) {
    if (const BgPhaseTweens* added = SetAt(phaseAddObjs, phase))
        for (const auto& t : *added) TweenShow(t.get());
    for (size_t i = 0; i < phaseOwnObjs.size(); ++i) {
        for (const auto& t : phaseOwnObjs[i]) {
            if (static_cast<int32_t>(i) == phase) TweenShow(t.get());
            else TweenHide(t.get());
        }
    }
}

void BgPhaseTweenModule::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    auto read = [&](const nlohmann::json& j) { return ReadBgTweens(j, r); };
    beforeStartObjs = read(Member(s, "beforeStartObjs"));
    phaseAddObjs = ReadSets<BgPhaseTweens>(s, "phaseAddObjs", read);
    phaseOwnObjs = ReadSets<BgPhaseTweens>(s, "phaseOwnObjs", read);
    finishObjs = read(Member(s, "finishObjs"));
}

// ---------------------------------------------------------------- masks

void BgPhaseMaskModule::PlayMaskFrom(int32_t index) {
    // Looks down from `index` for the next mask that exists, starts it and stops there; the end of
    // that mask calls back for the one below. With three slots and slot 1 null, masks 2 and 0 play
    // in turn, then the call with -1 skips the loop and runs funcOnStartDarken.
    for (int32_t k = index; k >= 0; --k) {
        ScriptAnimBase* mask = phaseMasks[static_cast<size_t>(k)].get();
        if (!mask) continue;
        mask->reverse = false;
        // The callback holds `this`, so the module has to stay alive and in place until the chain
        // ends.
        mask->Play([this, k] { PlayMaskFrom(k - 1); });
        mask->gameObject()->SetActive(true);
        return;
    }
    if (funcOnStartDarken) funcOnStartDarken();
}

// The size is made signed before the subtraction, so an empty list gives -1, which runs
// funcOnStartDarken at once.
void BgPhaseMaskModule::OnBattleStart() { PlayMaskFrom(static_cast<int32_t>(phaseMasks.size()) - 1); }

void BgPhaseMaskModule::ChangePhase(int32_t phase) {
    const int32_t k = phase - 1;
    // Phase n lifts mask n - 1, except that the last mask is never lifted here. With three masks,
    // phases 1 and 2 lift masks 0 and 1, while phases 0 and 3 do nothing; with a single mask no
    // phase lifts it.
    if (k < 0 || k >= static_cast<int32_t>(phaseMasks.size()) - 1) return;
    ScriptAnimBase* mask = phaseMasks[static_cast<size_t>(k)].get();
    if (!mask) return;
    mask->reverse = true;
    engine::Ref<engine::GameObject> target(mask->gameObject());
    // The mask leaves by its entry animation in reverse, and its object stays active until the end
    // so that the lift can be seen.
    mask->Play([target] {
        if (engine::GameObject* go = target.get()) go->SetActive(false);
    });
}

void BgPhaseMaskModule::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    phaseMasks = ReadBgTweens(Member(s, "phaseMasks"), r);
}

}  // namespace game
