// The battle's audio wrapper over an engine audio source on the headless device.
#include <gtest/gtest.h>

#include "battle/BattleAudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {
namespace {

// Plays a silent clip through the battle's audio wrapper on an engine whose frames last 1/50 s, so
// playback advances 44100 / 50 = 882 samples a frame. The engine member comes first and is
// therefore built before the constructor body creates the source, gives it a clip and hands it to
// the wrapper. The tests then call the wrapper, step the engine with Frame and read position and
// advance back.
struct AudioRig {
    AudioRig() : eng(std::make_unique<engine::HeadlessBackend>(1.0 / 50.0)) {
        source = engine::GameObject::Create("Music")->AddComponent<engine::AudioSource>();
        source->SetClip(engine::AudioClip::Create("silence", 44100 * 10, 1, 44100));
        audio.Init(source);
    }
    engine::Engine eng;
    engine::AudioSource* source = nullptr;
    BattleAudioManager audio;
};

TEST(BattleAudio, PositionAndDeltaFollowTheSourceExactly) {
    AudioRig rig;
    engine::LogCapture log;
    rig.audio.Play();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "PlaySample:0"));
    EXPECT_TRUE(rig.audio.IsPlaying());
    rig.eng.Frame();
    EXPECT_EQ(rig.audio.CurrentSample(), 882);
    EXPECT_EQ(rig.audio.DeltaSample(), 882);
    // Reading the advance uses it up: the next read counts from the position of this one.
    EXPECT_EQ(rig.audio.DeltaSample(), 0) << "the second read in one frame";
    rig.audio.SetSpeed(1.5f);
    rig.eng.Frame();
    // 882 × 1.5 = 1323, which brings the position to 882 + 1323 = 2205, the value that must still
    // stand after the pause.
    EXPECT_EQ(rig.audio.DeltaSample(), 1323);
    EXPECT_FLOAT_EQ(rig.source->pitch(), 1.5f);

    rig.audio.Pause();
    EXPECT_FALSE(rig.audio.IsPlaying());
    rig.eng.Frame();
    EXPECT_EQ(rig.audio.DeltaSample(), 0);
    EXPECT_EQ(rig.audio.CurrentSample(), 2205);
}

TEST(BattleAudio, MovingThePositionStopsAtTheStart) {
    AudioRig rig;
    engine::LogCapture log;
    rig.audio.Update(200.0f);
    // 200 - 500 would be -300; the position is held at 0 instead.
    rig.audio.Update(-500.0f);
    EXPECT_EQ(rig.audio.CurrentSample(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SetSample:0"));
    rig.audio.Update(760.9f);
    EXPECT_EQ(rig.audio.CurrentSample(), 760) << "truncated toward zero";
    // The move is truncated before it is added, so -0.9 becomes 0. Truncating the sum 759.1 would
    // give 759.
    rig.audio.Update(-0.9f);
    EXPECT_EQ(rig.audio.CurrentSample(), 760);
    EXPECT_EQ(rig.audio.DeltaSample(), 0) << "a move is not an advance";
}

TEST(BattleAudio, StopRewindsSoTheNextPlayStartsTheSong) {
    AudioRig rig;
    rig.audio.Play();
    // Five frames bring the position to 4410, so that Stop has something to rewind.
    for (int i = 0; i < 5; ++i) rig.eng.Frame();
    rig.audio.Stop();
    EXPECT_EQ(rig.audio.CurrentSample(), 0);
    EXPECT_FALSE(rig.audio.IsPlaying());
    rig.audio.Play();
    rig.eng.Frame();
    EXPECT_EQ(rig.audio.CurrentSample(), 882);
    // The advance is measured from the rewound start; a reference left at the old position would
    // give a wrong figure here.
    EXPECT_EQ(rig.audio.DeltaSample(), 882);
}

TEST(BattleAudio, WithoutASourceEverythingIsANoOp) {
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    BattleAudioManager audio;
    audio.Init(nullptr);
    audio.Play();
    audio.Update(500.0f);
    audio.SetSpeed(2.0f);
    audio.Stop();
    EXPECT_FALSE(audio.IsPlaying());
    EXPECT_EQ(audio.CurrentSample(), 0);
    EXPECT_EQ(audio.DeltaSample(), 0);

    // A source that went away with its object counts as none.
    engine::GameObject* go = engine::GameObject::Create("Music");
    auto* source = go->AddComponent<engine::AudioSource>();
    source->SetClip(engine::AudioClip::Create("silence", 1000, 1, 44100));
    audio.Init(source);
    // The wrapper is not told that its source is gone, so each later call has to find that out for
    // itself.
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(audio.CurrentSample(), 0);
    audio.Play();
    EXPECT_FALSE(audio.IsPlaying());
}

}  // namespace
}  // namespace game
