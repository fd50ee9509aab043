// The device mixer, called directly (no device thread): known tones in, samples and positions out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"

// Counts the allocations this thread makes while `t_counting` is set: the sound thread's callback must
// make none.
namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
}  // namespace
void* operator new(std::size_t n) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The pair above and below is malloc and free; GCC cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int RATE = 48000;
constexpr int BLOCK = 512;

// A mono clip whose sample i is f(i).
template <class F>
std::shared_ptr<engine::AudioClip> MonoClip(int frames, int frequency, F f) {
    auto clip = engine::AudioClip::Create("tone", frames, 1, frequency);
    for (int i = 0; i < frames; ++i) clip->data[static_cast<size_t>(i)] = f(i);
    return clip;
}

std::shared_ptr<engine::Voice> PlayingVoice(std::shared_ptr<engine::AudioClip> clip, float pitch = 1, bool loop = false) {
    auto v = std::make_shared<engine::Voice>();
    v->clip = std::move(clip);
    v->pitch = pitch;
    v->loop = loop;
    v->playing = true;
    return v;
}

// A ramp makes resampling visible: sample i holds i / 100000.
float Ramp(int i) { return static_cast<float>(i) / 100000.0f; }

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AudioSystem::SetPause(false);
        engine::AudioSystem::SetVolume(1);
    }
    void TearDown() override {
        engine::AudioSystem::SetPause(false);
        engine::AudioSystem::SetVolume(1);
    }
    std::vector<float> MixBlock(engine::Mixer& m, const std::vector<std::shared_ptr<engine::Voice>>& voices,
                                double now = 0, int frames = BLOCK) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        m.Mix(out.data(), frames, voices, now);
        return out;
    }
};

TEST_F(MixerTest, PitchResamplesAndMovesThePositionByRate) {
    struct Case {
        float pitch;
        int clipRate;
        double step;  // clip frames per output frame
    };
    for (Case c : {Case{1, RATE, 1.0}, Case{2, RATE, 2.0}, Case{0.5f, RATE, 0.5}, Case{1, 24000, 0.5},
                   Case{1.5f, 32000, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " clip rate " << c.clipRate);
        engine::Mixer m(RATE, 2);
        auto v = PlayingVoice(MonoClip(20000, c.clipRate, Ramp), c.pitch);
        auto out = MixBlock(m, {v});
        for (int i : {0, 1, 7, 100, 511}) {
            float expected = static_cast<float>(i * c.step / 100000.0);
            EXPECT_NEAR(out[static_cast<size_t>(i) * 2], expected, 1e-6f) << "frame " << i;
            EXPECT_EQ(out[static_cast<size_t>(i) * 2], out[static_cast<size_t>(i) * 2 + 1]) << "mono feeds both sides";
        }
        EXPECT_DOUBLE_EQ(v->position.load(), BLOCK * c.step);
        MixBlock(m, {v});
        EXPECT_DOUBLE_EQ(v->position.load(), 2 * BLOCK * c.step);
    }
}

TEST_F(MixerTest, ToneFrequencyFollowsPitch) {
    // A 1 kHz sine at pitch 1.5 must come out at 1.5 kHz: count the rising zero crossings over 0.1 s.
    auto clip = MonoClip(RATE, RATE, [](int i) { return 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * i / RATE + 0.1f); });
    engine::Mixer m(RATE, 2);
    auto v = PlayingVoice(clip, 1.5f);
    int rising = 0;
    float last = 0;
    bool have = false;
    for (int b = 0; b < RATE / 10 / BLOCK; ++b) {
        auto out = MixBlock(m, {v});
        for (int i = 0; i < BLOCK; ++i) {
            float s = out[static_cast<size_t>(i) * 2];
            if (have && last < 0 && s >= 0) ++rising;
            last = s;
            have = true;
        }
    }
    // 9 blocks = 96 ms at 1.5 kHz: 144 periods.
    EXPECT_NEAR(rising, 144, 1);
}

TEST_F(MixerTest, StereoClipKeepsItsSidesAndVolumeScales) {
    auto clip = engine::AudioClip::Create("st", 5000, 2, RATE);
    for (size_t i = 0; i < 5000; ++i) {
        clip->data[i * 2] = 0.25f;
        clip->data[i * 2 + 1] = -0.5f;
    }
    engine::Mixer m(RATE, 2);
    auto v = PlayingVoice(clip);
    v->volume = 0.5f;
    auto out = MixBlock(m, {v});
    EXPECT_FLOAT_EQ(out[20], 0.125f);
    EXPECT_FLOAT_EQ(out[21], -0.25f);
    v->mute = true;
    out = MixBlock(m, {v});
    EXPECT_FLOAT_EQ(out[20], 0.0f);
    EXPECT_DOUBLE_EQ(v->position.load(), 2.0 * BLOCK) << "a muted voice keeps moving";
}

TEST_F(MixerTest, EndAndLoop) {
    engine::Mixer m(RATE, 2);
    auto once = PlayingVoice(MonoClip(700, RATE, [](int) { return 0.25f; }));
    auto looped = PlayingVoice(MonoClip(700, RATE, [](int) { return 0.25f; }), 1, true);
    MixBlock(m, {once, looped});
    auto out = MixBlock(m, {once});
    // The single play ends at clip frame 700: output frame 188 of the second block is the first silent one.
    EXPECT_FLOAT_EQ(out[187 * 2], 0.25f);
    EXPECT_FLOAT_EQ(out[188 * 2], 0.0f);
    EXPECT_FALSE(once->playing.load());
    EXPECT_DOUBLE_EQ(once->position.load(), 0.0);
    // The looping one wrapped: 1024 frames into a 700-frame clip after two blocks.
    MixBlock(m, {looped});
    EXPECT_TRUE(looped->playing.load());
    EXPECT_DOUBLE_EQ(looped->position.load(), 1024.0 - 700.0);
}

TEST_F(MixerTest, DelayedStartSoundsPartwayIntoItsBlock) {
    engine::Mixer m(RATE, 2);
    auto v = PlayingVoice(MonoClip(5000, RATE, [](int) { return 0.5f; }));
    v->delay = 1000.0 / RATE;  // 1000 frames: all of the first block and 488 frames of the second
    auto out = MixBlock(m, {v});
    EXPECT_FLOAT_EQ(out[511 * 2], 0.0f);
    EXPECT_DOUBLE_EQ(v->position.load(), 0.0);
    EXPECT_NEAR(v->delay.load(), 488.0 / RATE, 1e-12);
    out = MixBlock(m, {v});
    EXPECT_FLOAT_EQ(out[487 * 2], 0.0f);
    EXPECT_FLOAT_EQ(out[488 * 2], 0.5f);
    EXPECT_DOUBLE_EQ(v->position.load(), 24.0);
    EXPECT_DOUBLE_EQ(v->delay.load(), 0.0);
}

TEST_F(MixerTest, LimiterKeepsManyLoudSourcesBelowFullScale) {
    engine::Mixer m(RATE, 2);
    std::vector<std::shared_ptr<engine::Voice>> voices;
    for (int i = 0; i < 16; ++i)
        voices.push_back(PlayingVoice(MonoClip(RATE, RATE, [i](int n) {
            return 0.8f * std::sin(2.0f * 3.14159265f * (220.0f + 10.0f * i) * n / RATE);
        })));
    float peak = 0;
    for (int b = 0; b < 20; ++b) {
        auto out = MixBlock(m, voices);
        for (float s : out) peak = std::max(peak, std::fabs(s));
    }
    EXPECT_LE(peak, m.limiterThreshold + 1e-6f);
    EXPECT_GT(peak, 0.5f) << "the limiter turns down, it does not silence";
    EXPECT_LT(m.limiterGain(), 0.5f);
    // Quiet material afterwards: the gain recovers towards 1.
    auto quiet = PlayingVoice(MonoClip(RATE, RATE, [](int) { return 0.1f; }));
    for (int b = 0; b < 40; ++b) MixBlock(m, {quiet});
    EXPECT_GT(m.limiterGain(), 0.99f);
}

TEST_F(MixerTest, GlobalPauseAndMasterVolume) {
    engine::Mixer m(RATE, 2);
    auto v = PlayingVoice(MonoClip(5000, RATE, [](int) { return 0.5f; }));
    engine::AudioSystem::SetPause(true);
    auto out = MixBlock(m, {v});
    EXPECT_FLOAT_EQ(out[10], 0.0f);
    EXPECT_DOUBLE_EQ(v->position.load(), 0.0) << "a paused output holds every voice";
    engine::AudioSystem::SetPause(false);
    m.masterVolume = 0.5f;
    engine::AudioSystem::SetVolume(0.5f);
    out = MixBlock(m, {v});
    EXPECT_FLOAT_EQ(out[10], 0.125f);
    // A paused voice stays where it is.
    v->paused = true;
    MixBlock(m, {v});
    EXPECT_DOUBLE_EQ(v->position.load(), 512.0);
}

TEST_F(MixerTest, PositionGlidesBetweenCallbacks) {
    engine::Mixer m(RATE, 2);
    auto v = PlayingVoice(MonoClip(RATE * 2, RATE, [](int) { return 0.0f; }));
    const double block = static_cast<double>(BLOCK) / RATE;
    double last = -1;
    for (int b = 0; b < 4; ++b) {
        double now = b * block;
        MixBlock(m, {v}, now);
        // Right after the callback the reading is where the block starts, and it moves with real time.
        for (double f : {0.0, 0.25, 0.5, 0.75}) {
            double p = m.ReadPosition(*v, now + f * block);
            EXPECT_NEAR(p, b * BLOCK + f * BLOCK, 1e-6) << "block " << b << " at " << f;
            EXPECT_GE(p, last);
            last = p;
        }
    }
    // A late callback: the reading stops at what was mixed instead of running ahead.
    EXPECT_DOUBLE_EQ(m.ReadPosition(*v, 10.0), 4.0 * BLOCK);
    // A seek from the main thread is read as it is.
    v->position = 100.0;
    v->publishedAt = 0.0;
    EXPECT_DOUBLE_EQ(m.ReadPosition(*v, 3 * block), 100.0);
}

TEST_F(MixerTest, TheHeardPositionLagsTheMixedOneByTheDeviceQueue) {
    // Callbacks every block; the device holds one more block before the one just mixed. A voice started
    // at 0 is heard from `queue` on: at time t the ear is at (t - queue) × rate, between callbacks too.
    engine::Mixer m(RATE, 2);
    const double block = static_cast<double>(BLOCK) / RATE;
    m.SetDeviceQueue(block);
    auto v = PlayingVoice(MonoClip(RATE * 2, RATE, [](int) { return 0.0f; }));
    for (int b = 0; b < 6; ++b) {
        double now = b * block;
        MixBlock(m, {v}, now);
        for (double f : {0.0, 0.5, 0.99}) {
            double t = now + f * block;
            EXPECT_NEAR(m.ReadPosition(*v, t), std::max(0.0, (t - block) * RATE), 1e-6) << "block " << b << " at " << f;
        }
    }
}

TEST_F(MixerTest, TheCallbackMixesThePublishedSetWithoutAllocating) {
    std::vector<std::shared_ptr<engine::Voice>> voices;
    for (int i = 0; i < 8; ++i) {
        voices.push_back(PlayingVoice(MonoClip(RATE, RATE, [](int) { return 0.01f; }), 1.0f + 0.1f * i, i % 2 == 0));
        engine::AudioSystem::Add(voices.back());
    }
    engine::Mixer m(RATE, 2);
    std::vector<float> out(BLOCK * 2);
    m.Mix(out.data(), BLOCK);  // the first call may set up the clock
    t_allocations = 0;
    t_counting = true;
    for (int b = 0; b < 20; ++b) m.Mix(out.data(), BLOCK);
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
    EXPECT_NEAR(out[100], 0.08f, 1e-5f) << "all eight voices sound";
    EXPECT_DOUBLE_EQ(voices[0]->position.load(), 21.0 * BLOCK);
    for (auto& v : voices) engine::AudioSystem::Remove(v.get());
}

TEST_F(MixerTest, AClipStaysAliveUntilTheSoundThreadLetsGo) {
    auto clip = MonoClip(RATE, RATE, [](int) { return 0.25f; });
    std::weak_ptr<engine::AudioClip> watch = clip;
    auto v = PlayingVoice(std::move(clip));
    std::weak_ptr<engine::Voice> watchVoice = v;
    engine::AudioSystem::Add(v);
    {
        // The sound thread holds the set while the game drops the voice and its clip.
        engine::AudioSystem::Lease lease;
        engine::AudioSystem::Remove(v.get());
        v.reset();
        engine::AudioSystem::Collect();
        ASSERT_FALSE(watch.expired()) << "freed under the sound thread";
        ASSERT_EQ(lease.snapshot().entries.size(), 1u);
        EXPECT_EQ(lease.snapshot().entries[0].clip->data[10], 0.25f);
        EXPECT_FALSE(watchVoice.expired());
    }
    {
        // The next callback takes the set without it.
        engine::AudioSystem::Lease lease;
        EXPECT_TRUE(lease.snapshot().entries.empty());
    }
    engine::AudioSystem::Collect();
    EXPECT_TRUE(watch.expired()) << "the game frees what the sound thread let go of";
    EXPECT_TRUE(watchVoice.expired());
}

TEST_F(MixerTest, InstalledMixerFeedsAudioSourcePositions) {
    {
        engine::Mixer m(RATE, 2);
        m.Install();
        auto v = PlayingVoice(MonoClip(RATE, RATE, [](int) { return 0.0f; }));
        MixBlock(m, {v}, engine::Mixer::Now() + 1000);
        // Stamped far in the future: the reader takes off at most one block.
        EXPECT_DOUBLE_EQ(engine::AudioSystem::ReadPosition(*v), 0.0);
    }
    auto v = PlayingVoice(MonoClip(100, RATE, [](int) { return 0.0f; }));
    v->position = 42;
    v->publishedAt = 1e9;
    EXPECT_DOUBLE_EQ(engine::AudioSystem::ReadPosition(*v), 42.0) << "the reader goes with its mixer";
}

TEST_F(MixerTest, AFrameReadsEveryPositionAtItsOwnMoment) {
    engine::Mixer m(RATE, 2);
    m.Install();
    auto v = PlayingVoice(MonoClip(RATE * 4, RATE, [](int) { return 0.0f; }));
    const double t0 = 100.0, block = static_cast<double>(BLOCK) / RATE;
    for (int b = 0; b < 4; ++b) MixBlock(m, {v}, t0 + b * block);
    engine::Mixer::SetFrameClock(t0 + 3.25 * block);
    EXPECT_NEAR(engine::AudioSystem::ReadPosition(*v), 3.25 * BLOCK, 1e-6);
    engine::Mixer::SetFrameClock(t0 + 3.75 * block);
    EXPECT_NEAR(engine::AudioSystem::ReadPosition(*v), 3.75 * BLOCK, 1e-6);
    engine::Mixer::SetFrameClock(-1);
}

}  // namespace
