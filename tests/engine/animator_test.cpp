// The animator: states playing clips, transitions on parameters and exit times, cross-fades.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Image.h"

namespace {

// A clip that holds `property` of the object at `path` from `a` to `b` over `length` seconds.
std::shared_ptr<engine::AnimationClip> Ramp(const std::string& path, engine::AnimProperty property, float a, float b,
                                            float length = 1, bool loop = false) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->length = length;
    clip->loop = loop;
    // Two linear keys make the track, at time 0 and at the clip's end. Equal `a` and `b` give a
    // constant pose, which lets a test tell states apart by value alone. An empty path animates
    // the animator's own object.
    clip->tracks.push_back({path, property, {{0, a}, {length, b}}});
    return clip;
}

// Each test gets a fresh Medal with an Icon child. The animator sits on Medal, so track paths are
// relative to it: "Icon" reaches the child's image and transform, "" reaches Medal itself.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = engine::GameObject::CreateUI("Medal");
        icon = engine::GameObject::CreateUI("Icon", &root->transform())->AddComponent<engine::Image>();
        anim = root->AddComponent<engine::Animator>();
    }
    engine::GameObject* root = nullptr;
    engine::Image* icon = nullptr;
    engine::Animator* anim = nullptr;
};

TEST_F(AnimatorTest, TriggerMovesToItsStateOnce) {
    anim->AddState("idle", Ramp("Icon", engine::AnimProperty::Alpha, 0.5f, 0.5f));
    anim->AddState("get", Ramp("Icon", engine::AnimProperty::Scale, 1, 2));
    anim->AddParameter("get", engine::Animator::ParamType::Trigger);
    // The `false` switches the exit time off, so the 1 after it does not matter: the trigger can
    // move the state 0.2 s into a one-second clip.
    anim->transitions.push_back({"idle", "get", 0, false, 1, {{"get", engine::Animator::ConditionMode::If, 0}}});
    // Nothing has called Play, so this first step enters the state that was added first.
    anim->Step(0.1f);
    EXPECT_TRUE(anim->IsInState("idle"));
    EXPECT_FLOAT_EQ(icon->alpha(), 0.5f);
    anim->SetTrigger("get");
    anim->Step(0.1f);
    EXPECT_TRUE(anim->IsInState("get"));
    EXPECT_FALSE(anim->GetBool("get")) << "the transition used the trigger up";
    anim->Step(0.5f);
    // The step that took the transition does not count towards the new clip. Only this 0.5 s does,
    // so the scale is 1 + 0.5 × (2 - 1) = 1.5; carrying over the earlier 0.1 s would give 1.6.
    EXPECT_FLOAT_EQ(icon->transform().localScale().x, 1.5f);
    anim->Step(2);
    EXPECT_FLOAT_EQ(icon->transform().localScale().y, 2.0f) << "a clip that does not loop holds its end";
}

TEST_F(AnimatorTest, BoolsExitTimesAndAnyState) {
    anim->AddState("a", Ramp("", engine::AnimProperty::X, 0, 10, 1, true));
    anim->AddState("b", Ramp("", engine::AnimProperty::X, 100, 100));
    anim->AddState("c", Ramp("", engine::AnimProperty::X, -5, -5));
    anim->AddParameter("relive", engine::Animator::ParamType::Bool);
    anim->AddParameter("count", engine::Animator::ParamType::Int);
    using M = engine::Animator::ConditionMode;
    anim->transitions.push_back({"a", "b", 0, true, 2, {{"relive", M::If, 0}}});   // after two passes, with relive set
    anim->transitions.push_back({"any", "c", 0, false, 1, {{"count", M::Greater, 2}}});
    anim->SetBool("relive", true);
    // One and a half passes lie below the exit time of 2, so "a" stays although `relive` is
    // already set. The wrapped time is 0.5 s, which puts X at 5.
    anim->Step(1.5f);
    EXPECT_TRUE(anim->IsInState("a"));
    EXPECT_FLOAT_EQ(root->rectTransform()->anchoredPosition.x, 5) << "a looping clip wraps";
    // The unwrapped time is now 2.1 passes. The exit time counts whole loops, so it must be
    // compared with this and not with the wrapped 0.1.
    anim->Step(0.6f);
    EXPECT_TRUE(anim->IsInState("b"));
    anim->SetInteger("count", 3);
    anim->Step(0.01f);
    EXPECT_TRUE(anim->IsInState("c"));
    // `count` is still 3, so the condition holds on this step as well.
    anim->Step(0.01f);
    EXPECT_TRUE(anim->IsInState("c")) << "an any-state transition does not restart its own state";
    engine::LogCapture cap;
    anim->SetBool("missing", true);
    anim->Play("nowhere");
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "Animator Medal: parameter 'missing' does not exist"));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "Animator Medal: state 'nowhere' could not be found"));
    EXPECT_TRUE(anim->IsInState("c"));
}

TEST_F(AnimatorTest, CrossFadeBlendsFromTheOldPose) {
    anim->AddState("dark", Ramp("Icon", engine::AnimProperty::Alpha, 0, 0));
    anim->AddState("lit", Ramp("Icon", engine::AnimProperty::Alpha, 1, 1));
    // Play applies the pose at once: the alpha is read below without a step in between.
    anim->Play("dark");
    EXPECT_FLOAT_EQ(icon->alpha(), 0);
    anim->CrossFadeInFixedTime("lit", 0.4f);
    EXPECT_TRUE(anim->IsInTransition());
    // The blend weight is the elapsed time over the fade time: 0.1 / 0.4 = 0.25, then 0.3 / 0.4 =
    // 0.75. The third step reaches 0.5 s, past the end, and the weight stops at 1.
    anim->Step(0.1f);
    EXPECT_NEAR(icon->alpha(), 0.25f, 1e-5f);
    anim->Step(0.2f);
    EXPECT_NEAR(icon->alpha(), 0.75f, 1e-5f);
    anim->Step(0.2f);
    EXPECT_FLOAT_EQ(icon->alpha(), 1);
    EXPECT_FALSE(anim->IsInTransition());
    // A cross-fade given as a share of the target's length.
    anim->states[0].clip->length = 2;
    // "dark" is states[0], whose clip now lasts 2 s, so a share of 0.5 is a one-second fade. Half
    // a second in, the alpha is midway between 1 and 0.
    anim->CrossFade("dark", 0.5f);  // one second
    anim->Step(0.5f);
    EXPECT_NEAR(icon->alpha(), 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, SettingsDescribeStatesAndTransitions) {
    auto* other = engine::GameObject::CreateUI("Other")->AddComponent<engine::Animator>();
    engine::GameObject::CreateUI("Star", &other->transform());
    // The transitions give neither a duration nor an exit time. The 0.1 s steps below still switch
    // states, so the defaults do not wait for the one-second clips to end. The unknown "wobble"
    // track costs a warning, while the valid track beside it still drives Star.
    nlohmann::json s = nlohmann::json::parse(R"({
        "defaultState": "off",
        "states": [{"name": "off", "clip": {"length": 1, "tracks": [{"path": "Star", "property": "active", "keys": [[0, 0]]}]}},
                   {"name": "on", "clip": {"length": 1, "tracks": [{"path": "Star", "property": "active", "keys": [[0, 1]]},
                                                                   {"path": "Star", "property": "wobble", "keys": [[0, 1]]}]}}],
        "parameters": [{"name": "show", "type": "bool", "default": false}],
        "transitions": [{"from": "off", "to": "on", "conditions": [{"parameter": "show", "mode": "if"}]},
                        {"from": "on", "to": "off", "conditions": [{"parameter": "show", "mode": "ifNot"}]}]})");
    // Finds nothing on purpose: track paths are looked up below the animator's object, so Star is
    // animated without help from the resolver.
    struct NoResolver : engine::ObjectResolver {
        engine::GameObject* FindObject(std::string_view) const override { return nullptr; }
        engine::Component* FindComponent(std::string_view, std::string_view) const override { return nullptr; }
    } resolver;
    engine::LogCapture cap;
    other->LoadSettings(s, resolver);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "Animator Other: animation \"on\" has a track without a known property"));
    engine::GameObject* star = other->gameObject()->Find("Star");
    other->Step(0.1f);
    EXPECT_FALSE(star->activeSelf());
    other->SetBool("show", true);
    other->Step(0.1f);
    EXPECT_TRUE(star->activeSelf());
    other->SetBool("show", false);
    other->Step(0.1f);
    EXPECT_FALSE(star->activeSelf());
}

}  // namespace
