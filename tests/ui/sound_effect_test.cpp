/*
 * Checks how sound effects are played, faded, pooled and given back, and how the UI components set
 * them off. The fixture gives SoundEffectManager a clip loader of its own, so that sounds are made
 * in memory except in the last test. A request goes from the manager to the loader, then to a
 * pooled source held by a player. One-shots stay in autoDestroyList until they have ended; other
 * players last until their owner lets go. Tests step time with Frames(), 0.25 s a frame, and watch
 * the spawned and pooled counts.
 */
#include <map>
#include <string>
#include <vector>

#include "UiTestUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/EventSystem.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Button.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"
#include "ui/sound/SoundEffectAutoPlay.h"
#include "ui/sound/SoundEffectButton.h"
#include "ui/sound/SoundEffectManager.h"
#include "ui/sound/SoundEffectUIItem.h"

using namespace engine;
using namespace game;

namespace {
const char* const DESTROYED = "该播放器已被删除!";
}

// Clips at 1000 frames per second: "click" lasts 0.5 s (two frames), "long" 1 s (four frames).
class SoundEffectTest : public UiTest {
protected:
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    // Paths the loader was asked for, in order, with repeats and misses.
    std::vector<std::string> asked;

    void SetUp() override {
        UiTest::SetUp();
        clips["SoundEffect/click"] = AudioClip::Create("click", 500, 1, 1000);
        clips["SoundEffect/long"] = AudioClip::Create("long", 1000, 1, 1000);
        SoundEffectManager::SetClipLoader([this](const std::string& path) -> std::shared_ptr<AudioClip> {
            asked.push_back(path);
            auto it = clips.find(path);
            return it == clips.end() ? nullptr : it->second;
        });
    }
    // The loader lambda holds a pointer to this fixture, so it is taken out first.
    void TearDown() override {
        SoundEffectManager::SetClipLoader(nullptr);
        UiTest::TearDown();
        PoolManager::DestroyAll();
    }
    // The volume is set in the callback, not on the returned manager, because the template already
    // carries it when Make() returns.
    SoundEffectManager* Manager(float volume = 1) {
        return Make<SoundEffectManager>([&](SoundEffectManager& m) { m.volumeForAndroid = volume; }, nullptr,
                                        "SoundEffectManager");
    }
};

// At 250 samples a frame, a click of 500 ends on frame 2 and the long clip of 1000 on frame 4, so
// the spawned count falls from 3 to 1 to 0 and the pooled count rises to 2, then 3.
TEST_F(SoundEffectTest, OneShotsPlayTogetherAndGoBackToThePoolWhenDone) {
    auto* mgr = SoundEffectManager::Instance();
    ASSERT_NE(mgr, nullptr);
    mgr->PlaySoundEffectOneShot("click");
    mgr->PlaySoundEffectOneShot("click");
    mgr->PlaySoundEffectOneShot("long");
    EXPECT_EQ(asked, (std::vector<std::string>{"SoundEffect/click", "SoundEffect/click", "SoundEffect/long"}));
    EXPECT_EQ(mgr->spawnedCount(), 3);

    Frames(1);
    ASSERT_EQ(mgr->autoDestroyList.size(), 3u);
    for (auto& p : mgr->autoDestroyList) {
        EXPECT_TRUE(p->IsPlaying());
        EXPECT_EQ(p->source->timeSamples(), 250);  // all three advanced together
    }
    Frames(1);  // the clicks have ended
    EXPECT_EQ(mgr->spawnedCount(), 1);
    EXPECT_EQ(mgr->pooledCount(), 2);
    Frames(2);
    EXPECT_EQ(mgr->spawnedCount(), 0);
    EXPECT_EQ(mgr->pooledCount(), 3);
    EXPECT_TRUE(mgr->autoDestroyList.empty());

    // The pool hands the same sources out again rather than making new ones, cleaned of their clips.
    auto* pool = PoolManager::Get(SoundEffectManager::POOL_NAME);
    ASSERT_NE(pool, nullptr);
    auto player = mgr->GetSoundEffectPlayer("click", true);
    EXPECT_EQ(mgr->pooledCount(), 2);
    EXPECT_EQ(mgr->spawnedCount(), 1);
    EXPECT_TRUE(player->source->loop());
    EXPECT_EQ(player->source->clip(), clips["SoundEffect/click"]);
    player->Destroy();
    EXPECT_EQ(mgr->pooledCount(), 3);
}

// The 1 s delay takes 4 frames, after which the position is still 0. The click then needs frames 5
// and 6, and is cleaned up on frame 6.
TEST_F(SoundEffectTest, DelayedOneShotIsKeptUntilItHasSounded) {
    auto* mgr = SoundEffectManager::Instance();
    mgr->PlaySoundEffectOneShot("click", 1.0f);
    // This copy keeps the player at hand after the manager has dropped it from its list, so that
    // IsDestroyed() can still be asked.
    auto player = mgr->autoDestroyList.at(0);
    AudioSource* source = player->source.get();
    // Waiting counts as playing.
    EXPECT_TRUE(source->isPlaying());
    Frames(4);  // the delay is used up
    EXPECT_EQ(mgr->spawnedCount(), 1);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(source->timeSamples(), 0);
    Frames(1);
    EXPECT_EQ(source->timeSamples(), 250);  // it sounds
    Frames(1);
    EXPECT_TRUE(player->IsDestroyed());
    EXPECT_EQ(mgr->spawnedCount(), 0);
}

// The loader returns null for an unknown path. A player is spawned all the same, but without a
// clip it has nothing to play, so the next frame takes it back.
TEST_F(SoundEffectTest, MissingClipPlaysSilenceAndIsStillCleanedUp) {
    auto* mgr = SoundEffectManager::Instance();
    mgr->PlaySoundEffectOneShot("nothing");
    EXPECT_EQ(asked.back(), "SoundEffect/nothing");
    EXPECT_EQ(mgr->spawnedCount(), 1);
    Frames(1);
    EXPECT_EQ(mgr->spawnedCount(), 0);
    EXPECT_TRUE(mgr->autoDestroyList.empty());
}

// The clip loops because the 2 s fade outlasts its 1 s; otherwise it would run out before the
// volume reached 0.
TEST_F(SoundEffectTest, FadeOutSilencesStopsAndReturnsTheSourceOneFrameLater) {
    auto* mgr = Manager();
    auto player = mgr->GetSoundEffectPlayer("long", true);
    player->Play();
    Frames(1);
    player->FadeOut(2, true);
    EXPECT_TRUE(player->IsFading());
    // This pointer outlives the player because the source goes back to the pool instead of being
    // deleted.
    AudioSource* source = player->source.get();
    player.reset();  // the fade keeps the player until it is done

    int stoppedAt = -1, returnedAt = -1;
    float lastVolume = 1;
    // Both marks are -1 until seen. The limit of 12 frames ends the loop if the source never comes
    // back; as expected below, it ends at frame 9.
    for (int frame = 1; frame <= 12 && returnedAt < 0; ++frame) {
        Frames(1);
        // The volume is followed only until the stop. Going back to the pool restores it to 1,
        // which would break the check that it never rises.
        if (stoppedAt < 0) {
            EXPECT_LE(source->volume(), lastVolume);
            lastVolume = source->volume();
            if (!source->isPlaying()) stoppedAt = frame;
        }
        if (mgr->spawnedCount() == 0) returnedAt = frame;
    }
    EXPECT_EQ(lastVolume, 0);
    // About two seconds (eight frames of 0.25 s) after the fade began, then one frame to go back.
    EXPECT_EQ(stoppedAt, 8);
    EXPECT_EQ(returnedAt, stoppedAt + 1);

    // Back in the pool at the template's volume: the next sound from it plays at full volume.
    auto next = mgr->GetSoundEffectPlayer("click", false);
    EXPECT_EQ(next->source.get(), source);
    EXPECT_EQ(next->Volume(), 1);
}

// The looping clip cannot run out, so only the fade can stop it. With false as the second argument
// the source stays spawned after the fade, until Destroy() is called.
TEST_F(SoundEffectTest, FadeOutWithoutAutoDestroyLeavesTheStoppedPlayerToItsOwner) {
    auto* mgr = Manager();
    auto player = mgr->GetSoundEffectPlayer("long", true);
    player->SetVolume(0.5f);
    player->Play();
    player->FadeOut(1, false);
    Frames(1);
    // A second fade replaces the first.
    player->FadeOut(0.25f, false);
    Frames(6);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsFading());
    EXPECT_FALSE(player->IsDestroyed());
    EXPECT_EQ(mgr->spawnedCount(), 1);
    player->Destroy();
    EXPECT_EQ(mgr->spawnedCount(), 0);
}

TEST_F(SoundEffectTest, ReturnedSourceTakesTheTemplateVolumeAgain) {
    auto* mgr = Manager(0.75f);
    EXPECT_EQ(mgr->sourceTemplate->volume(), 0.75f);
    EXPECT_EQ(mgr->sourceTemplate->gameObject()->name, SoundEffectManager::FALLBACK_TEMPLATE_NAME);
    auto player = mgr->GetSoundEffectPlayer("click", false);
    EXPECT_EQ(player->Volume(), 0.75f);
    player->SetVolume(0.2f);
    AudioSource* source = player->source.get();
    player->Destroy();
    EXPECT_EQ(source->volume(), 0.75f);
    EXPECT_EQ(source->clip(), nullptr);
}

// The first Destroy() is legal and silent. The second one and the four calls after it log one
// error each, 1 + 4 = 5, while IsPlaying(), Volume() and SetVolume() log nothing.
TEST_F(SoundEffectTest, DestroyedPlayerRefusesEveryOperationWithOneErrorEach) {
    auto* mgr = SoundEffectManager::Instance();
    auto player = mgr->GetSoundEffectPlayer("click", false);
    LogCapture cap;
    player->Destroy();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    player->Destroy();
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, DESTROYED));
    player->Play();
    player->PlayDelay(1);
    player->Stop();
    player->FadeOut(1, true);
    EXPECT_EQ(cap.Count(LogLevel::Error), 5u);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->Volume(), 0);
    player->SetVolume(1);  // no effect, no error
    EXPECT_EQ(cap.Count(LogLevel::Error), 5u);
    EXPECT_EQ(mgr->spawnedCount(), 0);
}

TEST_F(SoundEffectTest, LoopingPlayersBelongToTheirOwner) {
    auto* mgr = SoundEffectManager::Instance();
    auto player = mgr->GetSoundEffectPlayer("click", true);
    player->Play();
    player->Play();  // already playing: nothing restarts
    Frames(8);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(mgr->spawnedCount(), 1);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    // Stop() leaves the player usable. Playing it again makes the release below happen in
    // mid-sound.
    player->Play();
    // Letting go of a player without Destroy() still gives the source back.
    player.reset();
    EXPECT_EQ(mgr->spawnedCount(), 0);
}

TEST_F(SoundEffectTest, ManagerSurvivesSceneLoads) {
    auto* mgr = SoundEffectManager::Instance();
    EXPECT_EQ(mgr->gameObject()->scene(), eng->dontDestroyScene());
    auto* pool = PoolManager::Get(SoundEffectManager::POOL_NAME);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->group()->parent(), mgr->gameObject());

    SceneManager::RegisterScene("SoundNextScene", [](Scene&) {});
    SceneManager::LoadSceneAsync("SoundNextScene");
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "SoundNextScene");
    EXPECT_EQ(SoundEffectManager::Instance(), mgr);
    mgr->PlaySoundEffectOneShot("click");
    EXPECT_EQ(mgr->spawnedCount(), 1);
}

TEST_F(SoundEffectTest, ComponentsPlayOnClickOnEventAndOnStart) {
    auto* mgr = SoundEffectManager::Instance();
    auto* button = Make<Button>([](Button&) {}, nullptr, "button");
    // The sound component reads its button when created, so it goes on after the button.
    button->gameObject()->SetActive(false);
    // The object is inactive here, so the name is in place before the component comes alive.
    button->gameObject()->AddComponent<SoundEffectButton>()->soundEffectName = "click";
    button->gameObject()->SetActive(true);
    button->onClick.Invoke();
    ASSERT_EQ(mgr->autoDestroyList.size(), 1u);

    auto* item = Make<SoundEffectUIItem>([](SoundEffectUIItem& i) {
        i.soundEffectName = "long";
        i.triggerType = EventTriggerType::PointerDown;
    });
    auto* trigger = item->GetComponent<EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    PointerEventData e;
    trigger->OnPointerUp(e);  // another event: silent
    EXPECT_EQ(mgr->autoDestroyList.size(), 1u);
    trigger->OnPointerDown(e);
    ASSERT_EQ(mgr->autoDestroyList.size(), 2u);
    EXPECT_EQ(asked.back(), "SoundEffect/long");

    auto* autoPlay = Make<SoundEffectAutoPlay>([](SoundEffectAutoPlay& a) {
        a.soundEffectName = "click";
        a.delay = 0.5f;
    });
    EXPECT_EQ(mgr->autoDestroyList.size(), 2u);  // plays when it starts, not before
    Frames(1);
    // After this one frame the click is at 250 of 500 samples and the long clip at 250 of 1000, so
    // both are still listed and the new player makes three.
    ASSERT_EQ(mgr->autoDestroyList.size(), 3u);
    auto delayed = mgr->autoDestroyList.back();
    EXPECT_TRUE(delayed->IsPlaying());
    EXPECT_EQ(delayed->source->timeSamples(), 0);  // still waiting for its delay
    (void)autoPlay;
}

// The sounds the game ships, found through the shared resource set as the game finds them.
TEST_F(SoundEffectTest, ShippedSoundsLoadThroughTheResourceSet) {
    SoundEffectManager::SetClipLoader(nullptr);
    ResLoadMgr loader;
    ResourceMgr resources;
    auto* mgr = SoundEffectManager::Instance();
    for (const char* name : {"click", "c", "e", "g"}) {
        SCOPED_TRACE(name);
        auto player = mgr->GetSoundEffectPlayer(name, false);
        ASSERT_NE(player->source->clip(), nullptr);
        EXPECT_GT(player->source->clip()->length(), 0.02f);
        EXPECT_LT(player->source->clip()->length(), 2.0f);
    }
    LogCapture cap;
    mgr->PlaySoundEffectOneShot("no-such-sound");
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not find Resource [SoundEffect/no-such-sound]"));
    Frames(1);
    EXPECT_EQ(mgr->spawnedCount(), 0);
    // resources is a local object, so the singleton is cleared before it goes out of scope.
    resources.ClearSingleton();
}
