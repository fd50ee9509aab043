#pragma once
// The SDL audio device: 48 kHz float stereo, asking for 512-frame buffers (under 11 ms), mixed by the
// engine's Mixer on SDL's audio thread. Logs what the device granted. While it runs, AudioSource
// positions are read through the mixer: what is being heard (less the device's queue) at the moment of
// the frame.
#include <SDL.h>

#include <memory>

#include "engine/audio/Mixer.h"

namespace engine {

class SdlAudioDevice {
public:
    static constexpr int WANT_RATE = 48000;
    static constexpr int WANT_FRAMES = 512;

    SdlAudioDevice() = default;
    ~SdlAudioDevice() { Close(); }
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // False (with a warning) when no device could be opened; the game then runs without sound.
    bool Open();
    void Close();
    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return rate_; }
    int bufferFrames() const { return frames_; }
    Mixer* mixer() const { return mixer_.get(); }

private:
    static void Callback(void* self, Uint8* stream, int len);
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<Mixer> mixer_;
    int rate_ = 0, frames_ = 0, channels_ = 0;
};

}  // namespace engine
