#pragma once
// The software mixer behind real audio devices. It runs on the device's thread: every callback it sums
// the playing voices (volume, pitch by linear resampling, looping, delayed starts) into an interleaved
// float buffer, then applies the master bus: global pause, master volume and a peak limiter so that
// many sounds at once never clip. It owns no device, so tests call Mix directly.
//
// Positions: each callback moves a voice's `position` to the end of the block it has just mixed and
// stamps `publishedAt` with the device time at which that block will have played out. The main thread
// reads position − (publishedAt − now) × rate, so the battle clock glides between callbacks instead of
// stepping by whole buffers, and never runs past what has been mixed.
#include <atomic>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace engine {

class Mixer {
public:
    explicit Mixer(int sampleRate = 48000, int channels = 2);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    // Mixes every live voice of the AudioSystem into `out` (frames × channels floats), stamping positions
    // with the mixer's clock.
    void Mix(float* out, int frames);
    // The same for a given voice list at device time `now` (seconds); tests and benchmarks use this.
    void Mix(float* out, int frames, const std::vector<std::shared_ptr<Voice>>& voices, double now);

    // The master bus.
    std::atomic<float> masterVolume{1};
    // Peaks above this are pulled down; the gain recovers over `limiterRelease` seconds.
    float limiterThreshold = 0.95f;
    float limiterRelease = 0.08f;
    float limiterGain() const { return gain_; }

    // A voice's position interpolated to device time `now` (frames of its clip).
    double ReadPosition(const Voice& v, double now) const;

    // Makes this mixer the one AudioSource positions are read through (until it is destroyed).
    void Install();
    // Seconds on a steady clock shared by the device thread and the main thread.
    static double Now();

private:
    void MixVoice(Voice& v, float* out, int frames, double now);

    int sampleRate_;
    int channels_;
    float gain_ = 1;
    std::vector<float> scratch_;
    bool installed_ = false;
};

}  // namespace engine
