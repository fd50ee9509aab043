#pragma once
// One playing sound effect: a pooled audio source with its clip, handed out by SoundEffectManager.
// A player ends destroyed, its source back in the pool; every operation on a destroyed player logs an
// error and does nothing.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace game {

class SoundEffectManager;

class SoundEffectPlayer : public std::enable_shared_from_this<SoundEffectPlayer> {
public:
    // Takes a pooled source for the sound `name` from `manager`.
    SoundEffectPlayer(SoundEffectManager* manager, const std::string& name, bool loop);
    // A player dropped without Destroy() still gives its source back, so a looping sound never keeps
    // playing from a source nobody can reach.
    ~SoundEffectPlayer();
    SoundEffectPlayer(const SoundEffectPlayer&) = delete;
    SoundEffectPlayer& operator=(const SoundEffectPlayer&) = delete;

    void Play();
    void PlayDelay(float delay);
    void Stop();
    bool IsPlaying() const;
    float Volume() const;
    void SetVolume(float volume);
    // Lowers the volume to 0 over `duration` seconds, then stops; with `stopAutoDestroy` the player is
    // destroyed one frame after it stopped. A running fade is replaced.
    void FadeOut(float duration, bool stopAutoDestroy);
    void Destroy();

    bool IsDestroyed() const { return !source; }
    bool IsFading() const { return fadeIEnumerator != 0; }

    engine::Ref<SoundEffectManager> manager;
    engine::Ref<engine::AudioSource> source;  // empty once destroyed
    engine::RoutineId fadeIEnumerator = 0;    // the running fade-out, 0 when none

private:
    bool CheckAlive() const;
    void CancelFade();
    static engine::Routine FadeOutRoutine(std::shared_ptr<SoundEffectPlayer> self, float duration,
                                          bool stopAutoDestroy);
};

}  // namespace game
