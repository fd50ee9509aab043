#include "engine/audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace engine {
namespace {
// The mixer whose positions AudioSource reads; null when no real device runs.
std::atomic<Mixer*> g_installed{nullptr};
// A sequence lock around each callback's updates: odd while a callback writes positions and stamps, so
// a reader on the main thread never pairs a new position with an old stamp.
std::atomic<uint64_t> g_sequence{0};
std::atomic<double> g_blockSeconds{0};
std::atomic<double> g_frameClock{-1};

double InstalledReader(const Voice& v) {
    Mixer* m = g_installed.load();
    if (!m) return v.position.load();
    double at = g_frameClock.load();
    return m->ReadPosition(v, at >= 0 ? at : Mixer::Now());
}
}  // namespace

Mixer::Mixer(int sampleRate, int channels) : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
                                             channels_(std::clamp(channels, 1, 2)) {}

Mixer::~Mixer() {
    if (installed_) {
        Mixer* self = this;
        if (g_installed.compare_exchange_strong(self, nullptr)) AudioSystem::SetPositionReader(nullptr);
    }
}

void Mixer::Install() {
    installed_ = true;
    g_installed = this;
    AudioSystem::SetPositionReader(&InstalledReader);
}

double Mixer::Now() {
    static const auto epoch = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
}

void Mixer::SetFrameClock(double now) { g_frameClock = now; }

void Mixer::Mix(float* out, int frames) {
    const size_t count = static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(channels_);
    std::memset(out, 0, count * sizeof(float));
    if (frames <= 0) return;
    // A paused output is silent and holds every voice where it is, so the game resumes exactly there.
    if (AudioSystem::pause()) {
        gain_ = 1;
        return;
    }
    const double now = Now();
    {
        AudioSystem::Lease lease;
        g_sequence.fetch_add(1);
        g_blockSeconds = static_cast<double>(frames) / sampleRate_;
        for (const auto& e : lease.snapshot().entries) MixVoice(*e.voice, e.clip.get(), out, frames, now);
        g_sequence.fetch_add(1);
    }
    MasterBus(out, frames);
}

void Mixer::Mix(float* out, int frames, const std::vector<std::shared_ptr<Voice>>& voices, double now) {
    const size_t count = static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(channels_);
    std::memset(out, 0, count * sizeof(float));
    if (frames <= 0) return;
    if (AudioSystem::pause()) {
        gain_ = 1;
        return;
    }
    g_sequence.fetch_add(1);
    g_blockSeconds = static_cast<double>(frames) / sampleRate_;
    for (auto& v : voices)
        if (v) MixVoice(*v, v->clip.load().get(), out, frames, now);
    g_sequence.fetch_add(1);
    MasterBus(out, frames);
}

void Mixer::MasterBus(float* out, int frames) {
    // Master bus: volume, then a peak limiter with instant attack and a smooth release. Pulling the gain
    // down at once keeps any pile-up of sounds below full scale; letting it recover slowly avoids pumping.
    const float master = std::max(0.0f, masterVolume.load()) * AudioSystem::volume();
    const float release = 1.0f - std::exp(-1.0f / (std::max(limiterRelease, 0.001f) * static_cast<float>(sampleRate_)));
    float gain = gain_;
    for (int i = 0; i < frames; ++i) {
        float* frame = out + static_cast<size_t>(i) * static_cast<size_t>(channels_);
        float peak = 0;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c] * master));
        gain += (1.0f - gain) * release;
        if (peak * gain > limiterThreshold) gain = limiterThreshold / peak;
        const float g = gain * master;
        for (int c = 0; c < channels_; ++c) frame[c] = std::clamp(frame[c] * g, -1.0f, 1.0f);
    }
    gain_ = gain;
}

void Mixer::MixVoice(Voice& v, const AudioClip* clip, float* out, int frames, double now) {
    if (!v.playing || v.paused) return;
    if (!clip || clip->channels <= 0 || clip->frequency <= 0) return;
    const double blockSeconds = static_cast<double>(frames) / sampleRate_;

    // A delayed start sounds partway into the block in which its delay runs out.
    int first = 0;
    double delay = v.delay;
    if (delay > 0) {
        double delayFrames = delay * sampleRate_;
        if (delayFrames >= frames) {
            v.delay.compare_exchange_strong(delay, delay - blockSeconds);
            return;
        }
        first = static_cast<int>(std::ceil(delayFrames));
        v.delay.compare_exchange_strong(delay, 0.0);
    }

    const size_t length = static_cast<size_t>(clip->samples());
    const double startPos = v.position;
    if (length == 0) {
        v.playing = false;
        return;
    }
    const double len = static_cast<double>(length);
    const double step = std::max(0.0f, v.pitch.load()) * static_cast<double>(clip->frequency) / sampleRate_;
    const float volume = v.mute ? 0.0f : v.volume.load() * AudioSystem::busVolume(static_cast<AudioBus>(v.bus.load()));
    const bool loop = v.loop;
    const int inCh = clip->channels;
    const float* data = clip->data.data();

    double pos = startPos;
    bool ended = false;
    for (int i = first; i < frames; ++i) {
        if (pos >= len) {
            if (!loop) {
                ended = true;
                break;
            }
            pos = std::fmod(pos, len);
        }
        const size_t i0 = static_cast<size_t>(pos);
        size_t i1 = i0 + 1;
        if (i1 >= length) i1 = loop ? 0 : i0;
        const float frac = static_cast<float>(pos - static_cast<double>(i0));
        const float* a = data + i0 * static_cast<size_t>(inCh);
        const float* b = data + i1 * static_cast<size_t>(inCh);
        float left = a[0] + (b[0] - a[0]) * frac;
        float right = inCh > 1 ? a[1] + (b[1] - a[1]) * frac : left;
        float* o = out + static_cast<size_t>(i) * static_cast<size_t>(channels_);
        if (channels_ == 1) {
            o[0] += (left + right) * 0.5f * volume;
        } else {
            o[0] += left * volume;
            o[1] += right * volume;
        }
        pos += step;
    }
    if (!ended && pos >= len) {
        if (loop) pos = std::fmod(pos, len);
        else ended = true;
    }

    // The main thread may have moved or stopped the voice while we mixed: its word wins.
    double expected = startPos;
    if (ended) {
        if (v.position.compare_exchange_strong(expected, 0.0)) v.playing = false;
        v.publishedAt = 0.0;
        return;
    }
    // The block's last frame is heard once the device has played what it queued before it, and the block.
    if (v.position.compare_exchange_strong(expected, pos)) v.publishedAt = now + queue_.load() + blockSeconds;
}

double Mixer::ReadPosition(const Voice& v, double now) const {
    for (int attempt = 0;; ++attempt) {
        uint64_t before = g_sequence.load();
        if (before & 1) {
            if (attempt > 1000) return v.position.load();
            std::this_thread::yield();
            continue;
        }
        double pos = v.position.load();
        double due = v.publishedAt.load();
        bool moving = v.playing && !v.paused && v.delay.load() <= 0 && !AudioSystem::pause();
        double block = g_blockSeconds.load() + queue_.load();
        if (g_sequence.load() != before) continue;
        if (!moving) return pos;
        double behind = std::min(due - now, block);
        if (behind <= 0) return pos;
        std::shared_ptr<AudioClip> clip = v.clip;
        if (!clip || clip->frequency <= 0) return pos;
        double p = pos - behind * std::max(0.0f, v.pitch.load()) * clip->frequency;
        if (p < 0) {
            double len = clip->samples();
            p = (v.loop && len > 0) ? std::fmod(p + len * std::ceil(-p / len), len) : 0.0;
        }
        return p;
    }
}

}  // namespace engine
