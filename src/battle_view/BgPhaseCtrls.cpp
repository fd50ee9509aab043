/*
 * Routes the battle start and the phase changes to modules that each controller holds as members,
 * and fades out a start sound. The base class loops over a list of pointers to those members,
 * which the subclass constructors fill. The mask styles keep their masks out of that list, because
 * the battle start goes to the masks first and reaches the objects and tweens only through a
 * callback.
 */
#include "battle_view/BgPhaseCtrls.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace game {
namespace {

// A missing section reads as an empty object. That object is static because the result is a
// reference and has to stay valid after the call.
const nlohmann::json& Section(const nlohmann::json& s, const char* key) {
    static const nlohmann::json none = nlohmann::json::object();
    auto it = s.find(key);
    return it != s.end() && it->is_object() ? *it : none;
}

engine::Routine FadeOut(engine::Ref<engine::AudioSource> source, float duration) {
    engine::AudioSource* audio = source.get();
    if (!audio) co_return;
    // The speed is fixed at the start so that silence comes after `duration` seconds: volume 0.8
    // over 2 seconds falls by 0.4 a second. A duration of zero or less gives a huge speed instead
    // of a division by zero.
    const float speed = duration > 0.0f ? audio->volume() / duration : audio->volume() * 1e9f;
    while (true) {
        // The source can go away between frames, so the reference is read again after each wait.
        audio = source.get();
        if (!audio) co_return;
        if (audio->volume() <= 0.0f) break;
        audio->SetVolume(audio->volume() - speed * engine::Time::deltaTime());
        co_await engine::NextFrame();
    }
    audio->Stop();
    co_await engine::NextFrame();
}

}  // namespace

void BgPhaseCtrlBase::Start() {
    for (BgPhaseModuleBase* m : modules) m->Init();
}

void BgPhaseCtrlBase::ChangePhase(int32_t phase) {
    for (BgPhaseModuleBase* m : modules) m->ChangePhase(phase);
}

void BgPhaseCtrlBase::FadeOutStartAudio() {
    if (startAudio) StartCoroutine(FadeOut(startAudio, startAudioFadeOutDuration));
}

void BgPhaseCtrlBase::LoadStartAudio(const nlohmann::json& s, const engine::ObjectResolver& r) {
    if (auto it = s.find("startAudio"); it != s.end() && it->is_string()) {
        if (engine::GameObject* go = r.FindObject(it->get<std::string>())) startAudio = go->GetComponent<engine::AudioSource>();
    }
    // An absent key keeps the present value, 1 second by default.
    startAudioFadeOutDuration = s.value("startAudioFadeOutDuration", startAudioFadeOutDuration);
}

BgCrossFadePhaseCtrl::BgCrossFadePhaseCtrl() { modules = {&animators}; }

void BgCrossFadePhaseCtrl::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    animators.LoadSettings(Section(s, "animators"), r);
}

void SeaPhaseCtrl::OnBattleStart() {
    animators.OnBattleStart();
    FadeOutStartAudio();
}

void SeaPhaseCtrl::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    BgCrossFadePhaseCtrl::LoadSettings(s, r);
    LoadStartAudio(s, r);
}

BgMaskPhaseCtrl::BgMaskPhaseCtrl() {
    // The masks are held apart: they run first and hand over to the others when the scene is dark.
    modules = {&objects, &tweens};
    masks.funcOnStartDarken = [this] { OnStartDarkened(); };
}

void BgMaskPhaseCtrl::Start() {
    // The base Start only reaches what is in `modules`, so the masks need their own Init here.
    masks.Init();
    BgPhaseCtrlBase::Start();
}

void BgMaskPhaseCtrl::OnBattleStart() {
    masks.OnBattleStart();
    FadeOutStartAudio();
}

void BgMaskPhaseCtrl::OnStartDarkened() {
    // With no masks to play, this runs at once, inside masks.OnBattleStart.
    objects.OnBattleStart();
    tweens.OnBattleStart();
}

void BgMaskPhaseCtrl::ChangePhase(int32_t phase) {
    masks.ChangePhase(phase);
    objects.ChangePhase(phase);
    tweens.ChangePhase(phase);
}

void BgMaskPhaseCtrl::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    masks.LoadSettings(Section(s, "masks"), r);
    objects.LoadSettings(Section(s, "objects"), r);
    tweens.LoadSettings(Section(s, "tweens"), r);
    LoadStartAudio(s, r);
}

}  // namespace game
