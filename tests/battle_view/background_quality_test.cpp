// Background phases (modules, controllers, the manager on a missing skin, the helpers) and the quality
// steps (engine level and resolution, decorations removed).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "battle_view/BattleBgManager.h"
#include "battle_view/BgPhaseCtrls.h"
#include "battle_view/BgQualitySetter.h"
#include "battle_view/BgSceneHelpers.h"
#include "battle_view/QualitySetter.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "ui/anim/AlphaTween.h"
#include "view_fixture.h"

namespace game {
namespace {

// The tests run on short tweens over plain images. Activation, alpha and callbacks are read after
// a set number of frames rather than by waiting on real time.
class BackgroundTest : public viewtest::ViewTest {
protected:
    // An object with an image and a fading tween (hiding when played forwards).
    AlphaTween* Faded(const std::string& name, engine::GameObject* parent, bool active) {
        // A null parent makes a root object. The object is built active and takes the requested
        // state only at the end, once image and tween are in place.
        engine::GameObject* go = engine::GameObject::CreateUI(name, parent ? &parent->transform() : nullptr);
        go->AddComponent<engine::Image>();
        auto* tween = go->AddComponent<AlphaTween>();
        tween->from = 1;
        tween->to = 0;
        // Short enough that the ten frames run after a phase change see one fade through to its
        // end.
        tween->duration = 0.1f;
        go->SetActive(active);
        return tween;
    }
};

TEST_F(BackgroundTest, MaskModuleDarkensInTurnAndLiftsAllButTheLast) {
    engine::GameObject* root = MakeCanvas();
    BgPhaseMaskModule masks;
    // The masks start inactive, so whichever is active after OnBattleStart was switched on by the
    // module.
    for (int i = 0; i < 3; ++i) masks.phaseMasks.emplace_back(Faded("Mask" + std::to_string(i), root, false));
    // A counter rather than a flag, because a callback fired once per mask would also be wrong.
    int darkened = 0;
    masks.funcOnStartDarken = [&] { ++darkened; };
    masks.OnBattleStart();
    EXPECT_TRUE(masks.phaseMasks[2]->gameObject()->activeSelf()) << "the last mask goes first";
    EXPECT_FALSE(masks.phaseMasks[0]->gameObject()->activeSelf());
    // The three fades of 0.1 s follow one another, from mask 2 down, so this wait is three times
    // the one used for a single fade.
    Frames(30);
    EXPECT_EQ(darkened, 1);
    for (auto& m : masks.phaseMasks) EXPECT_TRUE(m->gameObject()->activeSelf());
    // The checks come after pairs of calls. They fix that mask 0 is gone by phase 1 and mask 1 by
    // phase 3, but not which call of a pair lifts it.
    masks.ChangePhase(0);
    masks.ChangePhase(1);
    Frames(10);
    EXPECT_FALSE(masks.phaseMasks[0]->gameObject()->activeSelf());
    masks.ChangePhase(2);
    // Phase 3 has no mask of its own, as the indices end at 2, so the module must accept a phase
    // past its list.
    masks.ChangePhase(3);
    Frames(10);
    EXPECT_FALSE(masks.phaseMasks[1]->gameObject()->activeSelf());
    EXPECT_TRUE(masks.phaseMasks[2]->gameObject()->activeSelf()) << "the last mask stays";

    BgPhaseMaskModule none;
    int called = 0;
    // No frame runs between the call and the check, so the callback has to fire inside
    // OnBattleStart itself.
    none.funcOnStartDarken = [&] { ++called; };
    none.OnBattleStart();
    EXPECT_EQ(called, 1) << "without masks the scene counts as darkened at once";
}

TEST_F(BackgroundTest, ObjectAndTweenModulesAddAndOwnPerPhase) {
    engine::GameObject* root = MakeCanvas();
    auto obj = [&](const char* name) { return engine::GameObject::CreateUI(name, &root->transform()); };
    BgPhaseObjectModule objects;
    engine::GameObject *before = obj("Before"), *add0 = obj("Add0"), *add1 = obj("Add1"), *own0 = obj("Own0"), *own1 = obj("Own1");
    // The null stands for an unassigned slot, which the module has to step over.
    objects.beforeStartObjs = {before, nullptr};
    // The outer index is the phase and each inner list is that phase's set. Added sets stay on
    // once their phase has come, while an owned set is shown only during its own phase.
    objects.phaseAddObjs = {{add0}, {add1}};
    objects.phaseOwnObjs = {{own0}, {own1}};
    // Switched off beforehand so that its being active after the start shows the module turned set
    // 0 of the owned objects on.
    own0->SetActive(false);
    objects.OnBattleStart();
    EXPECT_FALSE(before->activeSelf());
    EXPECT_TRUE(add0->activeSelf()) << "set 0 of the added objects is left as it is";
    EXPECT_FALSE(add1->activeSelf());
    EXPECT_TRUE(own0->activeSelf());
    objects.ChangePhase(1);
    EXPECT_TRUE(add0->activeSelf() && add1->activeSelf()) << "added objects accumulate";
    EXPECT_FALSE(own0->activeSelf());
    EXPECT_TRUE(own1->activeSelf());
    // This jumps from phase 1 to 5 with only two sets in each list, so neither list may be indexed
    // with the phase unchecked.
    objects.ChangePhase(5);
    EXPECT_FALSE(own0->activeSelf() || own1->activeSelf()) << "a phase beyond the sets hides every owned set";
    EXPECT_TRUE(add1->activeSelf());

    BgPhaseTweenModule tweens;
    AlphaTween* shown = Faded("Shown", root, false);
    AlphaTween* owned = Faded("Owned", root, true);
    // The empty sets keep the indices aligned with the phases: nothing is added in phase 0 and
    // nothing is owned in phase 1.
    tweens.phaseAddObjs = {{}, {shown}};
    tweens.phaseOwnObjs = {{owned}, {}};
    tweens.OnBattleStart();
    // Ten frames would be enough for a wrongly started hide to finish, so the next check shows
    // that phase 0 leaves its own set visible.
    Frames(10);
    EXPECT_TRUE(owned->gameObject()->activeSelf());
    tweens.ChangePhase(1);
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    // The tween runs from alpha 1 to 0, so showing the object means playing it from 0 back to 1.
    // The object must be active before that, or the fade could not be seen.
    EXPECT_TRUE(shown->reverse);
    Frames(10);
    EXPECT_FLOAT_EQ(shown->GetComponent<engine::Image>()->alpha(), 1.0f) << "shown by playing the hide backwards";
    EXPECT_FALSE(owned->gameObject()->activeSelf()) << "hidden once its tween finished";
}

TEST_F(BackgroundTest, ManagerForwardsToEveryControllerAndCopesWithoutBackground) {
    BattleBgManager shipped("Default");
    ASSERT_TRUE(shipped.IsLoaded());
    ASSERT_TRUE(shipped.Background());
    ASSERT_EQ(shipped.PhaseChanges().size(), 1u);
    auto* space = dynamic_cast<SpacePhaseCtrl*>(shipped.PhaseChanges()[0]);
    ASSERT_TRUE(space);
    EXPECT_EQ(shipped.StartInits().size(), 1u);
    EXPECT_EQ(space->masks.phaseMasks.size(), 3u);

    // Capturing starts before the manager is built, so that an error logged while it loads is
    // recorded too.
    engine::LogCapture cap;
    BattleBgManager missing("Nowhere");
    EXPECT_TRUE(missing.IsLoaded()) << "the battle does not wait for a background that is not there";
    EXPECT_EQ(missing.Background(), nullptr);
    // With no background there are no controllers to forward to, and both calls must simply do
    // nothing.
    missing.OnBattleStart();
    missing.ChangePhase(2);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "BattleBgManager: no background Battle/Background/Nowhere/BG_Nowhere"));
}

// A background whose quality setter removes an object carrying a phase controller: the manager found
// that controller while the object still stood, and must not call it once the object is gone.
TEST_F(BackgroundTest, ManagerDropsControllersTheQualitySetterRemoved) {
    const std::filesystem::path content = dataDir / "content";
    std::filesystem::create_directories(content / "Resources/Battle/Background/Probe");
    // The manager derives this path from the skin name, so "Probe" leads to
    // Battle/Background/Probe/BG_Probe. The stream is a temporary that closes at the end of the
    // statement, which puts the whole file on disk before it is loaded. Both children carry a
    // controller, but only "Doomed" is listed for removal.
    std::ofstream(content / "Resources/Battle/Background/Probe/BG_Probe.json") << R"({"root": {
      "name": "BG_Probe",
      "components": [{"type": "QualitySetter", "settings": {
        "adjustableObjects": ["Doomed"], "levelConfigs": [{"objectLevel": 1, "particleLevel": 0}]}}],
      "children": [
        {"name": "Doomed", "components": [{"type": "SpacePhaseCtrl", "settings": {}}]},
        {"name": "Kept", "components": [{"type": "SpacePhaseCtrl", "settings": {"objects": {"beforeStartObjs": ["Marker"]}}}]},
        {"name": "Marker"}]}})";
    engine::Paths::SetContentPath(content.string());
    // Resources loaded under the earlier content path must not answer for the new one.
    engine::Resources::ClearCache();
    // Level 0 selects the only step, whose objectLevel of 1 removes one object. The level is
    // static, so it goes back to -1 as soon as the background has been built.
    QualitySetter::level = 0;
    BattleBgManager manager("Probe");
    QualitySetter::level = -1;
    ASSERT_TRUE(manager.Background());
    Frames(1);  // the removed object is freed at the end of this frame
    ASSERT_FALSE(manager.Background()->Find("Doomed"));
    // Asserted rather than expected, because a leftover pointer would make the calls below run on
    // a freed object.
    ASSERT_EQ(manager.StartInits().size(), 1u);
    EXPECT_EQ(manager.PhaseChanges().size(), 1u);
    manager.OnBattleStart();
    manager.ChangePhase(1);
    // Only the controller on "Kept" lists the marker, so the marker being hidden proves that this
    // controller was called.
    EXPECT_FALSE(manager.Background()->Find("Marker")->activeSelf()) << "the controller that stayed still starts";
}

TEST_F(BackgroundTest, BreathingStarsNeverLightTheSameStarTwiceInARow) {
    engine::GameObject* root = MakeCanvas();
    // The root stays inactive while the list is filled, so the controller wakes to the finished
    // list, gap included.
    root->SetActive(false);
    auto* ctrl = root->AddComponent<BGBreathingStarCtrl>();
    std::vector<AlphaTween*> stars;
    for (const char* name : {"A", "B", "C"}) {
        stars.push_back(Faded(name, root, true));
        ctrl->blingObjects.emplace_back(stars.back());
    }
    // The list is now A, empty, B, C, which puts A in the front slot.
    ctrl->blingObjects.insert(ctrl->blingObjects.begin() + 1, engine::Ref<TweenBase>());
    root->SetActive(true);
    ctrl->MoveNext(1);
    EXPECT_EQ(ctrl->blingObjects.size(), 4u) << "level 1 changes nothing";
    ctrl->MoveNext(2);
    ASSERT_EQ(ctrl->blingObjects.size(), 3u) << "the empty slot is dropped";
    // The star just lit is found in slot 0, and the one that stood there before is not eligible. A
    // was in front, so the choice lies between B and C.
    TweenBase* lit = ctrl->blingObjects[0].get();
    EXPECT_TRUE(lit == stars[1] || lit == stars[2]);
    EXPECT_TRUE(lit->isPlay);
    // Faded set the target to 0, so a target of 1 was put there by the controller.
    EXPECT_FLOAT_EQ(static_cast<AlphaTween*>(lit)->to, 1.0f);
    // Time 4 is expected to give 8 less one full turn, about 1.7168: doubled, then wrapped at 2
    // pi. The long literal is 2 pi at float precision.
    EXPECT_NEAR(ModTimeDriver::ModTime(4.0f), 8.0 - 6.2831854820251465, 1e-6);
}

// Fog and sky box belong to the background while it lives: what the scene had comes back after.
TEST_F(BackgroundTest, FogAndSkyBoxHelpersSetTheSceneAndPutItBack) {
    using engine::RenderSettings;
    struct Case {
        bool fogBefore;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fogBefore);
        // RenderSettings is global, so each case first clears what the one before it left.
        RenderSettings::Reset();
        RenderSettings::fog = c.fogBefore;
        RenderSettings::fogColor = {0.3f, 0.3f, 0.3f, 1};
        auto oldSky = std::make_shared<engine::Material>();
        RenderSettings::skybox = oldSky;
        engine::GameObject* go = engine::GameObject::Create("Scenery");
        // The object is inactive while the helpers are filled in, so they take effect with their
        // final values on activation.
        go->SetActive(false);
        auto* fog = go->AddComponent<SetFogHelper>();
        fog->fogMode = engine::FogMode::Linear;
        fog->fogColor = {0, 0, 1, 1};
        fog->fogDensity = 0.2f;
        auto* sky = go->AddComponent<SetSkyBoxHelper>();
        sky->skyBoxMat = std::make_shared<engine::Material>();
        go->SetActive(true);
        EXPECT_TRUE(RenderSettings::fog) << "fog is on from creation";
        EXPECT_EQ(RenderSettings::fogMode, engine::FogMode::Linear);
        Frames(1);
        EXPECT_EQ(RenderSettings::skybox, sky->skyBoxMat);
        // The helper has to keep copying its fields while it lives; applying them once at
        // activation would leave the density at 0.2.
        fog->fogDensity = 0.4f;  // animated
        Frames(1);
        EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.4f);
        // Immediate destruction makes the helpers put the scene back before the next line, without
        // a frame in between.
        engine::Object::DestroyImmediate(go);
        EXPECT_EQ(RenderSettings::fog, c.fogBefore);
        EXPECT_EQ(RenderSettings::skybox, oldSky);
        // A scene without fog keeps the helper's colour: only the switch matters then.
        EXPECT_EQ(RenderSettings::fogColor == engine::Color(0.3f, 0.3f, 0.3f, 1), c.fogBefore);
    }
    RenderSettings::Reset();
}

// Engine settings as a phone reports them.
class FakePlatform : public IQualityPlatform {
public:
    // These are the values every restoring case must return to.
    int quality = 4, width = 1080, height = 2160;
    int GetQualityLevel() override { return quality; }
    void SetQualityLevel(int level, bool expensive) override {
        quality = level;
        // The bool adds 1 when true, so this counts the calls that asked for the expensive
        // changes.
        expensiveChanges += expensive;
    }
    int ScreenWidth() override { return width; }
    int ScreenHeight() override { return height; }
    void SetResolution(int w, int h, bool) override {
        width = w;
        height = h;
    }
    int expensiveChanges = 0;
};

class QualityTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The fixture shares ownership, so a test can read the platform after the setter has
        // changed it.
        platform = std::make_shared<FakePlatform>();
        BgQualitySetter::SetPlatform(platform);
    }
    void TearDown() override {
        // Platform and level are static and would otherwise carry over into later tests.
        BgQualitySetter::SetPlatform(nullptr);
        QualitySetter::level = -1;
        ViewTest::TearDown();
    }
    BgQualitySetter* MakeSetter(std::vector<BgQualityData> configs) {
        engine::GameObject* go = engine::GameObject::Create("Background");
        // The configs must be in place before activation, which is when the setter applies them.
        go->SetActive(false);
        auto* setter = go->AddComponent<BgQualitySetter>();
        setter->levelConfigs = std::move(configs);
        go->SetActive(true);
        return setter;
    }
    std::shared_ptr<FakePlatform> platform;
};

TEST_F(QualityTest, BackgroundSetterLowersWhileItLivesAndRestoresAfter) {
    // The first number is how many quality levels to drop, the second the resolution factor. The
    // second entry turns level 4 into 2 and 1080x2160 into 810x1620.
    const std::vector<BgQualityData> configs{{1, 1.0f}, {2, 0.75f}};
    struct Case {
        int level;
        std::vector<BgQualityData> configs;
        // Level -1 and an empty list both change nothing, and level 7 is past the end, so it uses
        // the last entry like level 1.
        int quality, width, height;
    } cases[] = {
        {-1, configs, 4, 1080, 2160},
        {0, {}, 4, 1080, 2160},
        {1, configs, 2, 810, 1620},
        {7, configs, 2, 810, 1620},
    };
    // Each case resets the platform by assigning to the same object, so the pointer handed to the
    // setter class in SetUp still refers to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        *platform = FakePlatform();
        QualitySetter::level = c.level;
        engine::LogCapture cap;
        BgQualitySetter* setter = MakeSetter(c.configs);
        EXPECT_EQ(platform->quality, c.quality);
        EXPECT_EQ(platform->width, c.width);
        EXPECT_EQ(platform->height, c.height);
        const bool changed = c.quality != 4;
        EXPECT_EQ(cap.Contains(engine::LogLevel::Info, "设置分辨率 1080x2160 to 810x1620"), changed);
        EXPECT_EQ(cap.Contains(engine::LogLevel::Info, "设置Quality 4 to 2"), changed);
        if (changed) {
            // Read before the setter is destroyed, since restoring the level may call the platform
            // again.
            EXPECT_EQ(platform->expensiveChanges, 1) << "only the last lowering pays";
        }
        engine::Object::DestroyImmediate(setter->gameObject());
        EXPECT_EQ(platform->quality, 4);
        EXPECT_EQ(platform->width, 1080);
        EXPECT_EQ(platform->height, 2160);
    }
}

TEST_F(QualityTest, SceneSetterRemovesDecorationsAndSwitchesOffParticles) {
    engine::GameObject* root = engine::GameObject::Create("Scenery");
    root->SetActive(false);
    auto* setter = root->AddComponent<QualitySetter>();
    // These references turn false once their object is destroyed, where raw pointers would dangle.
    // The particle systems are only disabled, so plain pointers do for them.
    std::vector<engine::Ref<engine::GameObject>> objects;
    for (const char* name : {"A", "B"}) objects.emplace_back(engine::GameObject::Create(name, &root->transform()));
    setter->adjustableObjects = {objects[0], nullptr, objects[1]};
    std::vector<engine::ParticleSystem*> particles;
    for (const char* name : {"P", "Q"}) particles.push_back(engine::GameObject::Create(name, &root->transform())->AddComponent<engine::ParticleSystem>());
    setter->adjustableParticles = {particles[0], particles[1]};
    // Level 3 is past the two steps, so the last one applies: up to 9 objects go, and 1 particle
    // system is switched off, which is P but not Q.
    setter->levelConfigs = {{1, 0}, {9, 1}};
    QualitySetter::level = 3;
    root->SetActive(true);
    Frames(1);
    EXPECT_FALSE(objects[0]) << "more objects asked than listed: the whole list goes";
    EXPECT_FALSE(objects[1]);
    EXPECT_FALSE(particles[0]->enabled());
    EXPECT_FLOAT_EQ(particles[0]->rateOverTime, 0.0f);
    // Stepping the system by hand shows that it emits nothing even when something still drives it.
    particles[0]->Simulate(1.0f);
    EXPECT_EQ(particles[0]->particleCount(), 0);
    EXPECT_TRUE(particles[1]->enabled());
    // The level is still 3: with no steps there is none to pick, giving -1, and with two it is
    // capped at index 1.
    EXPECT_EQ(QualitySetter::StepFor(0), -1);
    EXPECT_EQ(QualitySetter::StepFor(2), 1);
}

}  // namespace
}  // namespace game
