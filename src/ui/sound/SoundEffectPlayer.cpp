/*
 * Wraps one pooled source for its owner, from the spawn in the constructor until Destroy or the
 * destructor returns it. An empty source marks the player as destroyed: playback calls then log an
 * error, while volume and playing queries quietly give 0 or false. Fades run as coroutines on the
 * manager, with at most one handle kept per player.
 */
#include "ui/sound/SoundEffectPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "ui/sound/SoundEffectManager.h"

namespace game {
namespace {
const char* const DESTROYED_PLAYER = "该播放器已被删除!";
}

SoundEffectPlayer::SoundEffectPlayer(SoundEffectManager* mgr, const std::string& name, bool loop) : manager(mgr) {
    if (mgr) source = mgr->SpawnSource(name, loop);
}

SoundEffectPlayer::~SoundEffectPlayer() {
    if (source) {
        CancelFade();
        if (auto* m = manager.get()) m->DespawnSource(source.get());
        source.reset();
    }
}

bool SoundEffectPlayer::CheckAlive() const {
    if (source) return true;
    engine::Log::Error(DESTROYED_PLAYER);
    return false;
}

void SoundEffectPlayer::Play() {
    if (!CheckAlive()) return;
    // A source already playing is left alone, so repeated calls don't restart the sound.
    if (!source->isPlaying()) source->Play();
}

void SoundEffectPlayer::PlayDelay(float delay) {
    if (!CheckAlive()) return;
    if (!source->isPlaying()) source->PlayDelayed(delay);
}

void SoundEffectPlayer::Stop() {
    if (!CheckAlive()) return;
    if (source->isPlaying()) source->Stop();
}

bool SoundEffectPlayer::IsPlaying() const {
    auto* s = source.get();
    return s && s->isPlaying();
}

float SoundEffectPlayer::Volume() const {
    auto* s = source.get();
    return s ? s->volume() : 0.0f;
}

void SoundEffectPlayer::SetVolume(float volume) {
    if (auto* s = source.get()) s->SetVolume(volume);
}

void SoundEffectPlayer::CancelFade() {
    if (fadeIEnumerator == 0) return;
    if (auto* m = manager.get()) m->StopCoroutine(fadeIEnumerator);
    fadeIEnumerator = 0;
}

void SoundEffectPlayer::FadeOut(float duration, bool stopAutoDestroy) {
    if (!CheckAlive()) return;
    // An earlier fade is stopped first, otherwise two routines would lower the volume together.
    CancelFade();
    auto* m = manager.get();
    if (!m) return;
    // The routine holds the player, so a caller may let go of it while the sound fades.
    fadeIEnumerator = m->StartCoroutine(FadeOutRoutine(shared_from_this(), duration, stopAutoDestroy));
}

engine::Routine SoundEffectPlayer::FadeOutRoutine(std::shared_ptr<SoundEffectPlayer> self, float duration,
                                                  bool stopAutoDestroy) {
    engine::AudioSource* s = self->source.get();
    if (!s) co_return;
    // Volume per second: 0.8 over 2 seconds gives 0.4, so a frame of 0.1 seconds takes off 0.04.
    float speed = duration > 0 ? s->volume() / duration : 0.0f;
    // The source is fetched again after each wait, since the player may have been destroyed
    // meanwhile.
    while ((s = self->source.get()) && s->isPlaying() && s->volume() > 0) {
        // A fade of no length silences at once.
        s->SetVolume(duration > 0 ? s->volume() - speed * engine::Time::deltaTime() : 0.0f);
        co_await engine::NextFrame();
    }
    if ((s = self->source.get())) s->Stop();
    co_await engine::NextFrame();
    // Cleared before Destroy, whose CancelFade would otherwise stop the very routine that is
    // running.
    self->fadeIEnumerator = 0;
    if (stopAutoDestroy && self->source) self->Destroy();
}

void SoundEffectPlayer::Destroy() {
    if (!CheckAlive()) return;
    CancelFade();
    if (auto* m = manager.get()) m->DespawnSource(source.get());
    source.reset();
}

}  // namespace game
