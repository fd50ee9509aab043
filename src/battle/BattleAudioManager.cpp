/*
 * Keeps the song's position and reports how far it has advanced between reads. The shared state is
 * lastSample, the baseline DeltaSample subtracts from: Play, Pause, Stop and Update each move it
 * to the new position, so a jump is never reported as playback progress. Init must come first, and
 * the source is looked up again in each call.
 */
#include "battle/BattleAudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"

namespace game {

void BattleAudioManager::Init(engine::AudioSource* source) {
    audioSource = engine::Ref<engine::AudioSource>(source);
    // The song is music: it follows the player's music volume, the effects follow theirs.
    if (source) source->SetBus(engine::AudioBus::Music);
    // Starts the baseline at the source's present position, so the first DeltaSample does not
    // count what lies before it.
    lastSample = ExactSample();
}

bool BattleAudioManager::IsPlaying() const {
    engine::AudioSource* source = audioSource.get();
    return source && source->isPlaying();
}

int32_t BattleAudioManager::CurrentSample() const {
    engine::AudioSource* source = audioSource.get();
    return source ? source->timeSamples() : 0;
}

double BattleAudioManager::ExactSample() const {
    engine::AudioSource* source = audioSource.get();
    return source ? source->exactSamples() : 0.0;
}

// Reading consumes the progress: with the baseline at 1000 and the position at 1735.5 it returns
// 735.5, and a second read at the same position returns 0. Two independent callers would therefore
// split the advance between them.
double BattleAudioManager::DeltaSample() {
    if (!audioSource) return 0;
    const double current = ExactSample();
    const double delta = current - lastSample;
    lastSample = current;
    return delta;
}

void BattleAudioManager::SetSpeed(float speed) {
    if (engine::AudioSource* source = audioSource.get()) source->SetPitch(speed);
}

void BattleAudioManager::Play() {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    source->Play();
    lastSample = ExactSample();
    engine::Log::Info("PlaySample:" + std::to_string(CurrentSample()));
}

void BattleAudioManager::Pause() {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    source->Pause();
    // Progress since the last DeltaSample is folded into the baseline here and will not be
    // reported later.
    lastSample = ExactSample();
}

void BattleAudioManager::Stop() {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    source->Stop();
    source->SetTimeSamples(0);
    // Matches the rewind above; an old baseline would make the next delta a large negative number.
    lastSample = 0;
}

void BattleAudioManager::Update(float deltaSample) {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    // Truncated toward zero, as a float-to-int conversion does; worked out in double so a huge (or
    // not-a-number) request cannot overflow the conversion.
    const double step = std::isfinite(deltaSample) ? std::trunc(static_cast<double>(deltaSample)) : 0.0;
    // The sum is formed in double because adding in int32_t could overflow. At sample 500 a
    // request of -800.7 gives step -800, sum -300 and a target of 0.
    const double moved = std::clamp(static_cast<double>(CurrentSample()) + step, 0.0, static_cast<double>(INT32_MAX));
    const int32_t target = static_cast<int32_t>(moved);
    source->SetTimeSamples(target);
    // Read back from the source instead of using target, so the baseline agrees with what
    // ExactSample will report next.
    lastSample = ExactSample();
    engine::Log::Info("SetSample:" + std::to_string(CurrentSample()));
}

}  // namespace game
