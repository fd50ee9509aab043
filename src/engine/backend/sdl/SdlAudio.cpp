#include "engine/backend/sdl/SdlAudio.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

bool SdlAudioDevice::Open() {
    if (device_) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio is off: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = WANT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = WANT_FRAMES;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The mixer works at any rate and buffer size, but always in float stereo or mono.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        Log::Warning(std::string("Audio is off: ") + SDL_GetError());
        return false;
    }
    if (have.channels > 2) {
        // More than stereo: ask again for stereo exactly.
        SDL_CloseAudioDevice(device_);
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (!device_) {
            Log::Warning(std::string("Audio is off: ") + SDL_GetError());
            return false;
        }
    }
    rate_ = have.freq;
    frames_ = have.samples;
    channels_ = have.channels;
    mixer_ = std::make_unique<Mixer>(rate_, channels_);
    // SDL plays one buffer while the callback fills the next: a block mixed now starts to sound when
    // the buffer before it has played out. That is all SDL tells of the device's queue; the rest of
    // the way to the ear is the player's audio offset.
    mixer_->SetDeviceQueue(static_cast<double>(frames_) / rate_);
    mixer_->Install();
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("Audio device (" + std::string(driver ? driver : "?") + "): " + std::to_string(rate_) + " Hz, " +
              std::to_string(channels_) + " channels, " + std::to_string(frames_) + " frames per buffer (asked " +
              std::to_string(WANT_FRAMES) + ", " + std::to_string(1000.0 * frames_ / rate_).substr(0, 5) + " ms)");
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (!device_) return;
    // The callback must have stopped before the mixer goes.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_.reset();
    Mixer::SetFrameClock(-1);
    // The sound thread is gone: nothing holds the replaced voice sets any more.
    AudioSystem::Collect();
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int len) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    int frames = len / static_cast<int>(sizeof(float)) / dev->channels_;
    dev->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
