// The device mixer: one 512-frame buffer of 8 playing sources (stereo and mono clips, several pitches,
// loops) through the master bus and limiter. Target: under 100 µs a buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"

namespace {

std::vector<std::shared_ptr<engine::Voice>> EightVoices() {
    std::vector<std::shared_ptr<engine::Voice>> voices;
    for (int i = 0; i < 8; ++i) {
        int channels = i % 2 ? 1 : 2;
        int rate = i % 3 ? 44100 : 48000;
        auto clip = engine::AudioClip::Create("tone", rate * 4, channels, rate);
        for (size_t n = 0; n < clip->data.size(); ++n)
            clip->data[n] = 0.3f * std::sin(static_cast<float>(n) * 0.01f * static_cast<float>(i + 1));
        auto v = std::make_shared<engine::Voice>();
        v->clip = clip;
        v->pitch = 0.75f + 0.1f * static_cast<float>(i);
        v->volume = 0.8f;
        v->loop = true;
        v->playing = true;
        voices.push_back(v);
    }
    return voices;
}

void BM_Mix512Frames8Sources(benchmark::State& state) {
    engine::Mixer mixer(48000, 2);
    auto voices = EightVoices();
    std::vector<float> out(512 * 2);
    double now = 0;
    for (auto _ : state) {
        mixer.Mix(out.data(), 512, voices, now);
        now += 512.0 / 48000.0;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Mix512Frames8Sources)->Unit(benchmark::kMicrosecond);

// The device callback's own path: the voice set the game published, taken and let go without a lock,
// while the game thread keeps publishing new sets (a source added and removed every 16 buffers).
void BM_Callback512Frames8VoicesWhileTheGamePublishes(benchmark::State& state) {
    engine::Mixer mixer(48000, 2);
    auto voices = EightVoices();
    for (auto& v : voices) engine::AudioSystem::Add(v);
    auto extra = EightVoices().front();
    std::vector<float> out(512 * 2);
    int n = 0;
    for (auto _ : state) {
        if (++n % 16 == 0) {
            engine::AudioSystem::Add(extra);
            engine::AudioSystem::Remove(extra.get());
        }
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    for (auto& v : voices) engine::AudioSystem::Remove(v.get());
    engine::AudioSystem::Collect();
}
BENCHMARK(BM_Callback512Frames8VoicesWhileTheGamePublishes)->Unit(benchmark::kMicrosecond);

}  // namespace
