/*
 * Steps tweens frame by frame and compares the values they show, then checks the curves that shape
 * them. A frame is a quarter of a second here, so a tween of one second passes 0.25, 0.5, 0.75 and
 * 1. Most tween tests build a ScaleXTween, play it with an action that counts finishes, and read
 * its progress from the object's x scale. The curve tests at the end need no engine frames and
 * call Evaluate directly.
 */
#include <vector>

#include "UiTestUtil.h"
#include "engine/core/Transform.h"
#include "ui/anim/AnimationCurve.h"
#include "ui/anim/ScaleXTween.h"
#include "ui/anim/Pos2DTrackTween.h"

using namespace engine;
using namespace game;

namespace {
// ScaleXTween from 0 to 1 shows the tween value itself as the object's x scale.
float X(const ScaleXTween* t) { return t->transform().localScale().x; }

// What one play looked like from outside: the x scale after each frame and how often the finish
// action ran.
struct Timeline {
    std::vector<float> values;
    int finishes = 0;
};
}  // namespace

class ScriptAnimTest : public UiTest {
protected:
    // The settings are applied inside Make's callback, before the component becomes active; the
    // auto-start test below depends on the same order.
    ScaleXTween* Tween(float duration, bool loop = false, bool pingPang = false, bool reverse = false) {
        return Make<ScaleXTween>([&](ScaleXTween& t) {
            t.duration = duration;
            t.loop = loop;
            t.pingPang = pingPang;
            t.reverse = reverse;
        });
    }
    // A negative delay selects the Play overload without a delay, so a delay of 0 can still be
    // tested as a delay. Values are read after each frame, so the start value shown by Play itself
    // is not in the list.
    Timeline Run(ScaleXTween* t, int frames, float delay = -1) {
        Timeline tl;
        if (delay < 0) t->Play([&tl] { ++tl.finishes; });
        else t->Play(delay, [&tl] { ++tl.finishes; });
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            tl.values.push_back(X(t));
        }
        return tl;
    }
};

// Ping-pong without a loop finishes after the way back, so a duration of 1 takes eight frames. A
// plain loop shows its end value and goes straight to 0.5 in the next frame, with no frame at 0. A
// loop does not finish, and a tween with no length shows its end and finishes in the first frame.
TEST_F(ScriptAnimTest, PassesOverFramesForEveryMode) {
    struct Case {
        const char* what;
        bool loop, pingPang, reverse;
        float duration;
        int frames;
        std::vector<float> values;
        int finishes;
        bool playingAfter;
    };
    const std::vector<Case> cases = {
        {"once", false, false, false, 1, 5, {0.25f, 0.5f, 0.75f, 1, 1}, 1, false},
        {"reversed", false, false, true, 1, 4, {0.75f, 0.5f, 0.25f, 0}, 1, false},
        {"ping-pong", false, true, false, 1, 9, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0}, 1, false},
        {"reversed ping-pong", false, true, true, 1, 8, {0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}, 1, false},
        {"loop", true, false, false, 0.5f, 6, {0.5f, 1, 0.5f, 1, 0.5f, 1}, 0, true},
        {"loop ping-pong", true, true, false, 0.5f, 8, {0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0}, 0, true},
        {"no length", false, false, false, 0, 2, {1, 1}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* t = Tween(c.duration, c.loop, c.pingPang, c.reverse);
        Timeline tl = Run(t, c.frames);
        // Exact comparison works because the quarter steps are represented exactly in binary
        // floating point.
        EXPECT_EQ(tl.values, c.values);
        EXPECT_EQ(tl.finishes, c.finishes);
        EXPECT_EQ(t->isPlay, c.playingAfter);
        // Within these cases the two flags are opposites. After Stop both are false, as a later
        // test shows.
        EXPECT_EQ(t->isFinish, !c.playingAfter);
    }
}

TEST_F(ScriptAnimTest, DelayIsWaitedOncePerPlay) {
    auto* t = Tween(0.5f, true);
    // The tween loops, so a delay applied to each pass instead of each play would show up as more
    // frames at 0.
    Timeline tl = Run(t, 6, 0.5f);
    // Two frames of waiting at the start value, then passes back to back with no further wait.
    EXPECT_EQ(tl.values, (std::vector<float>{0, 0, 0.5f, 1, 0.5f, 1}));

    // A play with no length after a delay shows the end value in the first frame after the delay and
    // finishes in that same frame.
    auto* z = Tween(0);
    tl = Run(z, 3, 0.5f);
    EXPECT_EQ(tl.values, (std::vector<float>{0, 1, 1}));
    EXPECT_EQ(tl.finishes, 1);
    EXPECT_FALSE(z->isPlay);
}

// Stop freezes the value where it is: two frames into one second leave 0.5, and four more frames
// change nothing and report nothing.
TEST_F(ScriptAnimTest, StopEndsWithoutNotificationAndPlayRestarts) {
    auto* t = Tween(1);
    int finishes = 0;
    t->Play([&] { ++finishes; });
    Frames(2);
    t->Stop();
    Frames(4);
    EXPECT_EQ(X(t), 0.5f);
    EXPECT_FALSE(t->isPlay);
    EXPECT_FALSE(t->isFinish);
    EXPECT_EQ(finishes, 0);

    // Playing again starts from the beginning (reset shows the start value at once) with the new action.
    t->Play([&] { finishes += 10; });
    EXPECT_EQ(X(t), 0);
    Frames(4);
    EXPECT_EQ(finishes, 10);

    // Without resetOnPlay the value stays until the first frame of the new play moves it.
    t->resetOnPlay = false;
    t->Play();
    // The last play ended at 1 and nothing resets it, so 1 stays visible until the next frame.
    // Time itself does start over, hence 0.25 after that frame.
    EXPECT_EQ(X(t), 1);
    Frames(1);
    EXPECT_EQ(X(t), 0.25f);
}

TEST_F(ScriptAnimTest, FinishActionMayChainAnotherPlay) {
    auto* t = Tween(0.5f);
    int chained = 0;
    // The action starts the same tween while its finish is still being handled. The tween
    // therefore has to clear its own playing state and action before the call, or it would wipe
    // out the play just started.
    t->Play([&] { t->Play(0.0f, [&] { ++chained; }); });
    Frames(2);
    EXPECT_TRUE(t->isPlay);
    Frames(2);
    EXPECT_EQ(chained, 1);
    EXPECT_FALSE(t->isPlay);
}

TEST_F(ScriptAnimTest, AutoStartPlaysOnEveryEnableAndInvokesFinishEvent) {
    int events = 0;
    auto* t = Make<ScaleXTween>([&](ScaleXTween& s) {
        s.autoStart = true;
        s.duration = 0.5f;
        // The listener is added before the component is enabled, since enabling already starts the
        // play. Each later enable starts another one and raises the event again.
        s.autoStartFinishEvent.AddListener([&] { ++events; });
    });
    EXPECT_TRUE(t->isPlay);
    Frames(2);
    EXPECT_EQ(events, 1);
    t->gameObject()->SetActive(false);
    t->gameObject()->SetActive(true);
    EXPECT_TRUE(t->isPlay);
    Frames(2);
    EXPECT_EQ(events, 2);
    // A play started by code runs its own action, not the template's event.
    int own = 0;
    t->Play([&] { ++own; });
    Frames(2);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(events, 2);
}

TEST_F(ScriptAnimTest, ResetAndPoolReturnShowTheStartState) {
    // Reversed, so the start state is 1 and two frames lead to 0.5. A pool return that reset to 0
    // would be caught here.
    auto* t = Tween(1, false, false, true);
    t->Play();
    Frames(2);
    EXPECT_EQ(X(t), 0.5f);
    // Returned to its pool: stopped, and a reversed tween shows value 1.
    t->OnPoolDespawn();
    EXPECT_FALSE(t->isPlay);
    EXPECT_EQ(X(t), 1);
    EXPECT_EQ(t->clock, 0);
    // For a reversed tween the start direction is false, so this is the reset state and not an
    // unset field.
    EXPECT_FALSE(t->dir);
    // The action is dropped too, so the next user of the pooled object does not trigger the old
    // one and its captures are released.
    EXPECT_FALSE(static_cast<bool>(t->funcOnFinish));
}

TEST_F(ScriptAnimTest, StartForce0AppliesTheStartValueWhenTheComponentStarts) {
    auto* t = Make<ScaleXTween>([](ScaleXTween& s) {
        s.startForce0 = true;
        s.from = 3;
        s.to = 5;
    });
    EXPECT_EQ(X(t), 1);  // untouched until it starts
    Frames(1);
    EXPECT_EQ(X(t), 3);
    // ForceTo sets the value without a play: 3 + (5 - 3) * 0.5 = 4.
    t->ForceTo(0.5f);
    EXPECT_EQ(X(t), 4);
}

TEST_F(ScriptAnimTest, OvershootingCurveExtrapolatesOnlyWhereTheTweenDoes) {
    // The middle key rises above 1 at time 0.5, which two frames reach. The scale goes past its
    // end to 1.2, while the track stops at its end point {10, 20} instead of going on to {12, 24}.
    AnimationCurve overshoot({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    auto* scale = Make<ScaleXTween>([&](ScaleXTween& s) { s.curve = overshoot; });
    auto* track = Make<Pos2DTrackTween>([&](Pos2DTrackTween& s) {
        s.curve = overshoot;
        s.from = {0, 0};
        s.to = {10, 20};
    });
    scale->Play();
    track->Play();
    Frames(2);
    EXPECT_FLOAT_EQ(X(scale), 1.2f);
    EXPECT_EQ(track->transform().localPosition(), (Vector3{10, 20, 0}));
}

TEST_F(ScriptAnimTest, TweenWithoutCurveUsesPlainTime) {
    // An empty curve evaluates to 0 at any time, so a tween that used it as it is would stand
    // still at its start value.
    auto* t = Make<ScaleXTween>([](ScaleXTween& s) { s.curve = AnimationCurve(); });
    t->Play();
    Frames(1);
    EXPECT_EQ(X(t), 0.25f);
}

// Both shapes start at 0 and end at 1, and times outside the keys give the nearest end value. They
// agree at the middle too, so the quarter point is what tells them apart.
TEST(AnimationCurveTest, EndpointsShapesAndClampedEnds) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (const auto& c : {linear, ease}) {
        EXPECT_EQ(c.Evaluate(0), 0);
        EXPECT_EQ(c.Evaluate(1), 1);
        EXPECT_EQ(c.Evaluate(-1), 0);
        EXPECT_EQ(c.Evaluate(2), 1);
        EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
    }
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);  // 3t² − 2t³
    // A key with an infinite slope makes a step.
    AnimationCurve step({{0, 0, 0, INFINITY}, {1, 1, INFINITY, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 0);
    EXPECT_EQ(step.Evaluate(1), 1);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

TEST(AnimationCurveTest, ReadsTemplateForms) {
    // The constant 7 occurs in none of the inputs, so a result of 7 can only come from the
    // fallback.
    AnimationCurve fallback = AnimationCurve::Constant(7);
    auto keys = AnimationCurve::FromJson(nlohmann::json::parse(R"([[0, 0, 0, 0], [1, 2, 0, 0]])"), fallback);
    EXPECT_EQ(keys.Evaluate(1), 2);
    auto named = AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys": [{"time": 0, "value": 1}, {"time": 2, "value": 3}]})"), fallback);
    // Time 1 lies halfway between the keys at 0 and 2, so the value is halfway between 1 and 3.
    // These keys give no slopes and are still accepted.
    EXPECT_FLOAT_EQ(named.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(AnimationCurve::FromJson("easeInOut", fallback).Evaluate(0.25f), 0.15625f);
    // One unreadable key makes the whole curve fall back, and so does a value of the wrong kind,
    // like the number below.
    EXPECT_EQ(AnimationCurve::FromJson(nlohmann::json::parse(R"([["x"]])"), fallback).Evaluate(0.5f), 7);
    EXPECT_EQ(AnimationCurve::FromJson(42, fallback).Evaluate(0.5f), 7);
}
