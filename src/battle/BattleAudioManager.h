#pragma once
// A thin wrapper over the song's audio source: the playback position in samples, and moving it
// together with the field (after a miss, and to line the head tile up on a restart). Every operation
// does nothing, or answers false or 0, while there is no source.
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace game {

class BattleAudioManager {
public:
    // Takes the song's audio source (the one under the song's player object; the preloader knows it).
    void Init(engine::AudioSource* source);

    bool IsPlaying() const;
    int32_t CurrentSample() const;
    // The position with its fraction: what the field is placed from.
    double ExactSample() const;
    // Samples advanced since the previous read (or since Play, Pause, Stop, Update), with fractions.
    double DeltaSample();
    void SetSpeed(float speed);
    void Play();
    void Pause();
    // Stops and rewinds to the song's beginning.
    void Stop();
    // Moves the position by deltaSample samples (truncated toward zero), never below 0.
    void Update(float deltaSample);

    engine::AudioSource* Source() const { return audioSource.get(); }

private:
    engine::Ref<engine::AudioSource> audioSource;
    double lastSample = 0;
};

}  // namespace game
