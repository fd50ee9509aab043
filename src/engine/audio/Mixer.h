#pragma once
// The software mixer behind real audio devices. It runs on the device's thread: every callback it sums
// the playing voices (volume, pitch by linear resampling, looping, delayed starts) into an interleaved
// float buffer, then applies the master bus: global pause, master volume and a peak limiter so that
// many sounds at once never clip. It owns no device, so tests call Mix directly.
//
// Positions: each callback moves a voice's `position` to the end of the block it has just mixed and
// stamps `publishedAt` with the device time at which that block will have played out: after the block
// itself and after what the device still holds in its queue (deviceQueue, as far as the device tells).
// The main thread reads position − (publishedAt − now) × rate, so the battle clock is the position being
// heard, glides between callbacks instead of stepping by whole buffers, and never runs past what has
// been mixed. A frame reads every position at its own moment (SetFrameClock), so all reads of a frame
// agree with each other and with the frame's input times.
//
// The callback takes no lock and allocates nothing: it mixes the voice set the game last published
// (AudioSystem::Lease), and whatever that set holds stays alive until the callback has let go.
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

    // A voice's position heard at device time `now` (frames of its clip).
    double ReadPosition(const Voice& v, double now) const;
    // Seconds of sound the device holds beyond the block being mixed (its queue); 0 for a bare mixer.
    void SetDeviceQueue(double seconds) { queue_ = seconds > 0 ? seconds : 0; }
    double deviceQueue() const { return queue_; }

    // The moment (on Now()'s clock) the current frame reads positions at; below 0, reads use Now().
    static void SetFrameClock(double now);

    // Makes this mixer the one AudioSource positions are read through (until it is destroyed).
    void Install();
    // Seconds on a steady clock shared by the device thread and the main thread.
    static double Now();

private:
    void MixVoice(Voice& v, const AudioClip* clip, float* out, int frames, double now);
    void MasterBus(float* out, int frames);

    int sampleRate_;
    int channels_;
    float gain_ = 1;
    std::atomic<double> queue_{0};
    bool installed_ = false;
};

}  // namespace engine
