/*
 * Checks that the UI tweens, and a few helper components beside them, write the right values to
 * their targets, whether built in code or from JSON templates. Settings usually go in while the
 * object is inactive or in Make()'s callback, because targets are looked up and starting values
 * recorded when a component comes alive. A test then either calls ForceTo(), which puts a tween at
 * a fraction of its range without time passing, or Play() and Frames(), at 0.25 s a frame.
 * Template tests register the component types first, since templates refer to them by name.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "UiTestUtil.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Text.h"
#include "ui/anim/ActiveLoopTween.h"
#include "ui/anim/AlphaMultipleTween.h"
#include "ui/anim/AlphaMultipleTweenForSprites.h"
#include "ui/anim/AlphaScaleTweenForRender.h"
#include "ui/anim/AlphaTween.h"
#include "ui/anim/AlphaTweenForSprite.h"
#include "ui/anim/AlphasTween.h"
#include "ui/anim/AnchoredPositionTween.h"
#include "ui/windows/ParticleChildAutoHide.h"
#include "ui/anim/Pos2DTrackTween.h"
#include "ui/anim/Pos2DTrackTweenMix.h"
#include "ui/windows/RegisterUiComponents.h"
#include "ui/anim/Rot3DTrackTween.h"
#include "ui/anim/RotateAnim.h"
#include "ui/anim/ScaleTween.h"
#include "ui/anim/SpriteAnim.h"
#include "ui/anim/TransformLocal.h"
#include "ui/windows/UITextAutoOffset.h"

using namespace engine;
using namespace game;

class TweenTargetTest : public UiTest {};

// No target is set, so the tween takes the Image on its own object. Two frames are half of the 1 s
// pass and land on the curve's middle key: alpha becomes 1.2, not clamped to 1, and red stays at
// 0.2.
TEST_F(TweenTargetTest, AlphaTweenKeepsColourAndFollowsAnOvershootingCurve) {
    auto* img = Make<Image>([](Image& i) { i.SetColor({0.2f, 0.4f, 0.6f, 1}); });
    img->gameObject()->SetActive(false);
    auto* t = img->gameObject()->AddComponent<AlphaTween>();
    t->curve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    img->gameObject()->SetActive(true);
    t->Play();
    EXPECT_EQ(img->color(), (Color{0.2f, 0.4f, 0.6f, 0}));
    Frames(2);
    EXPECT_FLOAT_EQ(img->color().a, 1.2f);
    EXPECT_EQ(img->color().r, 0.2f);
    Frames(2);
    EXPECT_EQ(img->color().a, 1);
}

// AlphasTween gives all its targets the same alpha, whatever they had before, while
// AlphaMultipleTween scales the alpha it recorded for each of them on activation.
TEST_F(TweenTargetTest, GroupFadesFindChildrenAndScaleByRecordedAlphas) {
    auto* root = GameObject::CreateUI("group");
    root->SetActive(false);
    auto* a = GameObject::CreateUI("a", &root->transform())->AddComponent<Image>();
    auto* b = GameObject::CreateUI("b", &root->transform())->AddComponent<Text>();
    b->SetAlpha(0.5f);
    auto* hidden = GameObject::CreateUI("hidden", &root->transform());
    hidden->SetActive(false);
    auto* c = hidden->AddComponent<Image>();
    auto* plain = root->AddComponent<AlphasTween>();
    plain->to = 0.5f;
    auto* multiple = root->AddComponent<AlphaMultipleTween>();
    multiple->from = 1;
    multiple->to = 0;
    root->SetActive(true);
    // The Image under the inactive child counts too, which makes three.
    EXPECT_EQ(plain->targets.size(), 3u);
    EXPECT_EQ(multiple->oriAlphas, (std::vector<float>{1, 0.5f, 1}));

    plain->ForceTo(1);
    EXPECT_EQ(a->alpha(), 0.5f);
    EXPECT_EQ(b->alpha(), 0.5f);
    EXPECT_EQ(c->alpha(), 0.5f);
    // All three are at 0.5 by now, but the recorded 1, 0.5 and 1 are what count: a gets 1 * 0.5 =
    // 0.5 and b gets 0.5 * 0.5 = 0.25. Scaling the current alphas would give a 0.25 as well.
    multiple->ForceTo(0.5f);
    EXPECT_EQ(a->alpha(), 0.5f);
    EXPECT_EQ(b->alpha(), 0.25f);
    EXPECT_EQ(c->alpha(), 0.5f);
}

TEST_F(TweenTargetTest, SpriteAndMaterialFades) {
    auto* root = GameObject::Create("sprites");
    root->SetActive(false);
    auto* own = root->AddComponent<SpriteRenderer>();
    auto* child = GameObject::Create("child", &root->transform())->AddComponent<SpriteRenderer>();
    child->color.a = 0.5f;
    auto* single = root->AddComponent<AlphaTweenForSprite>();
    auto* multiple = root->AddComponent<AlphaMultipleTweenForSprites>();
    auto shared = std::make_shared<Material>();
    shared->SetColor("_TintColor", {1, 1, 1, 0.8f});
    own->sharedMaterial = shared;
    auto* render = root->AddComponent<AlphaScaleTweenForRender>();
    // The colour name and the material must be set before activation, because the alpha to scale,
    // 0.8, is recorded from that colour by then.
    render->colorName = "_TintColor";
    root->SetActive(true);

    // The single tween reaches only the renderer on its own object, so the child keeps its 0.5.
    single->ForceTo(0.25f);
    EXPECT_EQ(own->color.a, 0.25f);
    EXPECT_EQ(child->color.a, 0.5f);
    // The factor 0.5 applies to the recorded alphas, 1 and 0.5. If the 0.25 just left on the first
    // renderer were used, the result would be 0.125.
    multiple->ForceTo(0.5f);
    EXPECT_EQ(own->color.a, 0.5f);
    EXPECT_EQ(child->color.a, 0.25f);

    EXPECT_FLOAT_EQ(render->oriAlpha, 0.8f);
    render->ForceTo(0.5f);
    EXPECT_FLOAT_EQ(own->material()->GetColor("_TintColor").a, 0.4f);
    // The renderer faded its own copy; the shared material is untouched.
    EXPECT_FLOAT_EQ(shared->GetColor("_TintColor").a, 0.8f);

    // Without a renderer the tween does nothing.
    auto* lonely = Make<AlphaScaleTweenForRender>();
    lonely->ForceTo(1);
    EXPECT_FALSE(lonely->target);
}

TEST_F(TweenTargetTest, TransformTweensApplyTheirValues) {
    auto* scale = Make<ScaleTween>();
    scale->ForceTo(0.5f);
    EXPECT_EQ(scale->transform().localScale(), (Vector3{0.5f, 0.5f, 0.5f}));

    auto* ui = GameObject::CreateUI("rect");
    ui->SetActive(false);
    auto* anchored = ui->AddComponent<AnchoredPositionTween>();
    anchored->from = {0, 0};
    anchored->to = {100, -50};
    ui->SetActive(true);
    anchored->ForceTo(0.25f);
    EXPECT_EQ(ui->rectTransform()->anchoredPosition, (Vector2{25, -12.5f}));

    // A track: x follows the time, y an ease curve; world placement under a moved parent.
    auto* parent = GameObject::Create("parent");
    parent->transform().SetLocalPosition({100, 0, 0});
    auto* track = Make<Pos2DTrackTween>(
        [](Pos2DTrackTween& t) {
            t.local = false;
            t.from = {0, 0};
            t.to = {40, 80};
            t.trackCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
        },
        &parent->transform());
    track->transform().SetLocalPosition({0, 0, 5});
    // x follows the time: 40 * 0.25 = 10. The ease curve gives 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625, so y is 12.5. With the parent at x 100, a world x of 10 is a local x of -90. The
    // track sets only x and y, so z keeps its 5.
    track->ForceTo(0.25f);
    EXPECT_FLOAT_EQ(track->transform().position().x, 10);
    EXPECT_FLOAT_EQ(track->transform().position().y, 80 * 0.15625f);
    EXPECT_FLOAT_EQ(track->transform().localPosition().x, -90);
    EXPECT_EQ(track->transform().localPosition().z, 5);

    auto* rot = Make<Rot3DTrackTween>([](Rot3DTrackTween& t) {
        t.from = {0, 0, 0};
        t.to = {90, 180, 360};
        // A constant curve holds y and z at their end values while x still follows the time to 45.
        // The 360 must read back as set, not wrapped to 0.
        t.trackCurve = AnimationCurve::Constant(1);
    });
    rot->ForceTo(0.5f);
    EXPECT_EQ(rot->transform().localEulerAngles(), (Vector3{45, 180, 360}));
}

// A pass of 1 s is four frames: the target is on at 0.25 and 0.5 and off at 0.75 and 1, then the
// next pass begins. The test never sets loop; the tween has it on by itself.
TEST_F(TweenTargetTest, ActiveLoopTweenBlinksItsTargetForever) {
    auto* root = GameObject::Create("blinker");
    root->SetActive(false);
    auto* light = GameObject::Create("light", &root->transform());
    auto* blink = root->AddComponent<ActiveLoopTween>();
    blink->target = light;
    blink->duration = 1;
    root->SetActive(true);
    EXPECT_TRUE(blink->loop);
    blink->Play();
    std::vector<bool> shown;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        shown.push_back(light->activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true, true, false, false}));
    EXPECT_TRUE(blink->isPlay);
}

// Seen from the pivot, the object starts at (-10, 0). A quarter turn counter-clockwise takes that
// to (0, -10), which puts the object at (10, -10) with a z angle of 90. After four frames the turn
// is complete: the object is back at the origin and the callback has run once.
TEST_F(TweenTargetTest, RotateAnimTurnsOncePerPassAboutItsPivot) {
    auto* spin = Make<RotateAnim>([](RotateAnim& r) {
        r.pivot = {10, 0, 0};
        r.duration = 1;
    });
    int done = 0;
    spin->Play([&] { ++done; });
    EXPECT_EQ(spin->worldPivot(), (Vector2{10, 0}));
    Frames(1);
    EXPECT_NEAR(spin->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(spin->transform().position().y, -10, 1e-4);
    EXPECT_NEAR(spin->transform().rotationZ(), 90, 1e-3);
    Frames(3);
    EXPECT_NEAR(spin->transform().position().x, 0, 1e-3);
    EXPECT_NEAR(spin->transform().position().y, 0, 1e-3);
    EXPECT_EQ(done, 1);

    // Reversed (or rotDir −1) turns the other way.
    auto* back = Make<RotateAnim>([](RotateAnim& r) {
        r.reverse = true;
        r.duration = 1;
    });
    back->Play();
    Frames(1);
    // A quarter turn backwards may read as -90 or as 270, which are the same angle, so both are
    // accepted.
    float z = back->transform().rotationZ();
    EXPECT_TRUE(std::fabs(z + 90) < 1e-3 || std::fabs(z - 270) < 1e-3) << z;
}

TEST_F(TweenTargetTest, SpriteAnimFlipsThroughItsSprites) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 4; ++i) sprites.push_back(std::make_shared<Sprite>(Sprite{"s" + std::to_string(i), nullptr, {}}));
    auto* anim = Make<SpriteAnim>([&](SpriteAnim& a) {
        a.sprites = sprites;
        a.duration = 1;
        a.pingPang = true;
    });
    auto* img = anim->GetComponent<Image>();
    ASSERT_EQ(img, nullptr);  // no image yet: the flip-book waits for one
    anim->target = anim->gameObject()->AddComponent<Image>();
    img = anim->target.get();
    anim->Play();
    EXPECT_EQ(img->sprite, sprites[0]);
    std::vector<std::string> names;
    // The expected names fit an index that is the whole part of 4 times the progress, held at 3.
    // Progress 0.25, 0.5, 0.75 and 1 gives 1, 2, 3 and 3; counted back from 3, the return pass
    // gives 2, 1, 0 and 0. That is why the end sprite of each pass shows for two frames.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        names.push_back(img->sprite->name);
    }
    // Forward, then backward (the index maps from the end while running back).
    EXPECT_EQ(names, (std::vector<std::string>{"s1", "s2", "s3", "s3", "s2", "s1", "s0", "s0"}));
    anim->ForceToEnd();
    EXPECT_EQ(img->sprite, sprites[0]);  // direction is backward at the end of the ping-pong
    anim->ResetParam();
    EXPECT_EQ(img->sprite, sprites[0]);

    // One sprite: the play ends at once with its action, without counting as finished.
    int finished = 0;
    auto* one = Make<SpriteAnim>([&](SpriteAnim& a) { a.sprites = {sprites[2]}; });
    one->Play([&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(one->isPlay);
    EXPECT_FALSE(one->isFinish);
}

// Item a runs from 0 to 1 s and item b from 0.5 to 1.5 s, so the play lasts 1.5 s. At 0.25 s only
// a counts, at x 2.5. At 0.75 s a is at (7.5, 0) and b at (0, 100), which average to (3.75, 50).
// At 1.25 s only b is left.
TEST_F(TweenTargetTest, TrackMixBlendsItemsByWeight) {
    auto* mix = Make<Pos2DTrackTweenMix>([](Pos2DTrackTweenMix& m) {
        Pos2DTrackTweenMix::Pos2DMixData a;
        a.from = {0, 0};
        a.to = {10, 0};
        a.duration = 1;
        Pos2DTrackTweenMix::Pos2DMixData b;
        b.from = {0, 100};
        b.to = {0, 100};
        b.duration = 1;
        b.delay = 0.5f;
        m.mixDatas = {a, b};
    });
    mix->Play();
    EXPECT_EQ(mix->duration, 1.5f);
    std::vector<Vector3> at;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        at.push_back(mix->transform().localPosition());
    }
    EXPECT_EQ(at[0], (Vector3{2.5f, 0, 0}));     // only the first item is under way
    EXPECT_EQ(at[2], (Vector3{3.75f, 50, 0}));   // both, equally weighted
    EXPECT_EQ(at[4], (Vector3{0, 100, 0}));      // the first has ended
    EXPECT_FALSE(mix->isPlay);

    // Items ending at 1.5 s and 0.8 s make a play of 1.5 s; with no item under way nothing moves.
    auto* waiting = Make<Pos2DTrackTweenMix>([](Pos2DTrackTweenMix& m) {
        Pos2DTrackTweenMix::Pos2DMixData a;
        a.delay = 0.5f;
        a.duration = 1;
        a.to = {10, 10};
        Pos2DTrackTweenMix::Pos2DMixData b;
        b.delay = 0.3f;
        b.duration = 0.5f;
        b.to = {10, 10};
        m.mixDatas = {a, b};
    });
    // At 0.25 s neither item has begun, as the earlier one starts at 0.3 s. A blend of nothing
    // must not pull the object to the origin, so it has to keep the place set here.
    waiting->transform().SetLocalPosition({7, 7, 7});
    waiting->Play();
    EXPECT_FLOAT_EQ(waiting->duration, 1.5f);
    Frames(1);
    EXPECT_EQ(waiting->transform().localPosition(), (Vector3{7, 7, 7}));
}

TEST_F(TweenTargetTest, TransformLocalRestoresPlacement) {
    auto* go = GameObject::Create("placed");
    go->transform().SetLocalPosition({1, 2, 3});
    go->transform().SetLocalEulerAngles({10, 20, 30});
    go->transform().SetLocalScale({2, 2, 1});
    TransformLocal saved;
    saved.Save(go->transform());
    go->transform().SetLocalPosition({});
    go->transform().SetLocalEulerAngles({});
    go->transform().SetLocalScale({1, 1, 1});
    saved.Load(go->transform());
    EXPECT_EQ(go->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(go->transform().localScale(), (Vector3{2, 2, 1}));
    Vector3 e = go->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
    // A plain turn about z comes back as the same angle; looking straight up or down, z takes the
    // turn that y and z share.
    Vector3 z = Quaternion::FromEuler({0, 0, 120}).ToEuler();
    EXPECT_NEAR(z.z, 120, 1e-3);
    // A quaternion and its negative stand for the same turn, so the absolute value of the dot
    // product is compared with 1.
    auto sameTurn = [](Quaternion a, Quaternion b) {
        return std::fabs(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) - 1) < 1e-4f;
    };
    // With x at 90 or -90 the y and z turns share one axis, so many angle triples describe the
    // same rotation. ToEuler() settles on y = 0 and may return other angles than went in, which is
    // why the rebuilt rotations are compared and not the angles.
    for (Vector3 turn : {Vector3{90, 40, 30}, Vector3{-90, 25, -60}, Vector3{-90, 0, 30}}) {
        Quaternion q = Quaternion::FromEuler(turn);
        Vector3 back = q.ToEuler();
        EXPECT_EQ(back.y, 0);
        EXPECT_TRUE(sameTurn(q, Quaternion::FromEuler(back))) << turn.x << " " << turn.y << " " << turn.z;
    }
}

// The offset is 10 for each character beyond the first 2, counted for 3 characters at most and
// added to the x the label had on activation. "1234" has 2 extra and goes to 5 + 20 = 25;
// "1234567" has 5 extra, held at 3, and goes to 35. Shorter texts never move left of 5.
TEST_F(TweenTargetTest, TextOffsetMovesByCharactersWithinLimits) {
    auto* go = GameObject::CreateUI("label");
    go->SetActive(false);
    go->rectTransform()->anchoredPosition = {5, 7};
    auto* text = go->AddComponent<Text>();
    auto* off = go->AddComponent<UITextAutoOffset>();
    off->offsetPerChar = 10;
    off->initCharCount = 2;
    off->maxOffsetCount = 3;
    go->SetActive(true);
    struct Case {
        const char* text;
        float x;
    };
    // The last text is three characters but seven bytes in UTF-8, so counting bytes would send it
    // to 35 and not 15. Coming after a case that ended at 35, it also shows that offsets start
    // from the recorded x and do not add up.
    for (const Case& c : {Case{"1", 5}, Case{"12", 5}, Case{"1234", 25}, Case{"1234567", 35}, Case{"金币x", 15}}) {
        SCOPED_TRACE(c.text);
        off->SetText(c.text);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(go->rectTransform()->anchoredPosition, (Vector2{c.x, 7}));
    }
}

TEST_F(TweenTargetTest, ParticleChildHidesOnceTheEffectHasDiedOut) {
    auto* effect = GameObject::Create("effect");
    effect->SetActive(false);
    auto* ps = effect->AddComponent<ParticleSystem>();
    ps->looping = true;
    auto* plain = GameObject::Create("plain", &effect->transform());
    plain->AddComponent<ParticleChildAutoHide>();
    auto* faded = GameObject::CreateUI("faded", &effect->transform());
    faded->AddComponent<Image>();
    // The test never plays this fade; the hiding component has to start it. It takes 0.5 s, or two
    // frames, and only then may the object be hidden.
    auto* fade = faded->AddComponent<AlphaTween>();
    fade->from = 1;
    fade->to = 0;
    fade->duration = 0.5f;
    faded->AddComponent<ParticleChildAutoHide>();
    effect->SetActive(true);
    Frames(2);
    EXPECT_TRUE(plain->activeSelf());
    EXPECT_TRUE(faded->activeSelf());

    ps->Stop(true, true);
    Frames(1);
    EXPECT_FALSE(plain->activeSelf());
    EXPECT_TRUE(faded->activeSelf());  // its fade is playing
    Frames(2);
    EXPECT_FALSE(faded->activeSelf());

    // Shown again, it watches again.
    plain->SetActive(true);
    ps->Play();
    Frames(1);
    EXPECT_TRUE(plain->activeSelf());
    ps->Stop(true, true);
    Frames(1);
    EXPECT_FALSE(plain->activeSelf());
}

// Templates name the components and their settings; references are paths inside the template.
TEST_F(TweenTargetTest, TemplatesBuildTweensWithSettingsAndReferences) {
    RegisterRenderComponents();
    RegisterUiComponents();
    EXPECT_TRUE(ComponentRegistry::Has("Pos2DTrackTweenMix"));
    EXPECT_TRUE(ComponentRegistry::Has("SoundEffectAutoPlay"));
    // Both tweens sit on Tip but name its sibling Icon: the first resolves that to the Image
    // there, the second moves Icon's rectangle.
    auto templ = Template::ParseText(R"({"root": {"name": "Toast", "rect": {}, "children": [
        {"name": "Icon", "rect": {}, "components": [{"type": "Image"}]},
        {"name": "Tip", "rect": {}, "components": [
            {"type": "AlphaTween", "settings": {"target": "Icon", "from": 1, "to": 0, "duration": 2,
                                                "delay": 0.5, "pingPang": true, "curve": "easeInOut"}},
            {"type": "AnchoredPositionTween", "settings": {"target": "Icon", "from": [0, 0], "to": [0, 40],
                                                           "autoStart": true, "curve": null}}]}]}})",
                                      "Toast.json");
    ASSERT_NE(templ, nullptr);
    GameObject* inst = templ->Instantiate();
    ASSERT_NE(inst, nullptr);
    auto* alpha = inst->Find("Tip")->GetComponent<AlphaTween>();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->target.get(), inst->Find("Icon")->GetComponent<Image>());
    EXPECT_EQ(alpha->duration, 2);
    EXPECT_EQ(alpha->thisTimeDelay, 0.5f);
    EXPECT_TRUE(alpha->pingPang);
    EXPECT_FLOAT_EQ(alpha->curve.Evaluate(0.25f), 0.15625f);
    auto* move = inst->Find("Tip")->GetComponent<AnchoredPositionTween>();
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->isPlay);  // started by itself when the instance came alive
    EXPECT_TRUE(move->curve.empty());
    // Two frames are half of the 1 s pass. With the curve set to null the move is linear, so y is
    // 40 * 0.5 = 20.
    Frames(2);
    EXPECT_EQ(inst->Find("Icon")->rectTransform()->anchoredPosition, (Vector2{0, 20}));
}

// Pop runs for 0.5 s, so its finish event comes on the second frame: Badge is still visible and
// Next idle after the first. The last entry names an object that does not exist, and the others
// must take effect all the same.
TEST_F(TweenTargetTest, TemplateFinishEventHidesPlaysAndDestroys) {
    RegisterRenderComponents();
    RegisterUiComponents();
    auto templ = Template::ParseText(R"({"root": {"name": "Toast", "children": [
        {"name": "Badge"}, {"name": "Spark"}, {"name": "Next", "components": [{"type": "ScaleTween"}]},
        {"name": "Pop", "components": [{"type": "ScaleXTween", "settings": {"autoStart": true, "duration": 0.5,
            "autoStartFinishEvent": [{"object": "Badge", "setActive": false}, {"play": "Next"},
                                     {"destroy": "Spark"}, {"object": "Missing", "setActive": true}]}}]}]}})",
                                      "Toast.json");
    ASSERT_NE(templ, nullptr);
    GameObject* inst = templ->Instantiate();
    ASSERT_NE(inst, nullptr);
    auto* next = inst->Find("Next")->GetComponent<ScaleTween>();
    Frames(1);
    EXPECT_TRUE(inst->Find("Badge")->activeSelf());
    EXPECT_FALSE(next->isPlay);
    Frames(1);
    EXPECT_FALSE(inst->Find("Badge")->activeSelf());
    EXPECT_TRUE(next->isPlay);
    // Spark is looked for one frame after the event, so the test does not ask for it to be gone
    // within the same frame.
    Frames(1);
    EXPECT_EQ(inst->Find("Spark"), nullptr);
}

// Every fade as a template names it: its registered name, its settings, the targets it takes (named, or
// found below it when none are), and the alpha it gives them; colours other than alpha are kept.
TEST_F(TweenTargetTest, FadesFromTemplatesReachTheirTargetsOnly) {
    RegisterRenderComponents();
    RegisterUiComponents();
    struct Case {
        const char* type;
        const char* settings;
        float t;
        float alphas[4];  // G1, G2 (half visible), S1, S2 (half visible)
    };
    // A row lists the alphas of all four objects, so those the tween must leave alone show their
    // starting 1 or 0.5. Plain fades write the value itself: from 1 to 0 at 0.25 gives 0.75.
    // Multiple ones scale the starting alpha, so G2 gets 0.75 * 0.5 = 0.375. Without from and to
    // the range is 0 to 1, giving 0.25. When no targets are named, graphic tweens take only G1 and
    // G2, and sprite tweens only S1 and S2.
    const Case cases[] = {
        {"AlphaTween", R"({"target": "G2", "from": 1, "to": 0})", 0.25f, {1, 0.75f, 1, 0.5f}},
        {"AlphaTweenForSprite", R"({"target": "S2", "from": 0, "to": 0.8})", 0.5f, {1, 0.5f, 1, 0.4f}},
        {"AlphasTween", R"({"targets": ["G1", "G2"], "from": 1, "to": 0})", 0.25f, {0.75f, 0.75f, 1, 0.5f}},
        {"AlphasTween", R"({})", 0.25f, {0.25f, 0.25f, 1, 0.5f}},
        {"AlphaMultipleTween", R"({"targets": ["G2"], "from": 1, "to": 0})", 0.25f, {1, 0.375f, 1, 0.5f}},
        {"AlphaMultipleTween", R"({"from": 1, "to": 0})", 0.25f, {0.75f, 0.375f, 1, 0.5f}},
        {"AlphaTweenForSprites", R"({"targets": ["S1"], "from": 1, "to": 0})", 0.25f, {1, 0.5f, 0.75f, 0.5f}},
        {"AlphaTweenForSprites", R"({"from": 1, "to": 0})", 0.25f, {1, 0.5f, 0.75f, 0.75f}},
        {"AlphaMultipleTweenForSprites", R"({"targets": ["S2"], "from": 0, "to": 1})", 0.5f, {1, 0.5f, 1, 0.25f}},
        {"AlphaMultipleTweenForSprites", R"({"from": 1, "to": 0})", 0.25f, {1, 0.5f, 0.75f, 0.375f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.settings);
        auto templ = Template::ParseText(std::string(R"({"root": {"name": "Fx", "rect": {}, "components": [{"type": ")") +
                                             c.type + R"(", "settings": )" + c.settings + R"(}], "children": [
            {"name": "G1", "rect": {}, "components": [{"type": "Image", "settings": {"color": [1, 1, 1, 1]}}]},
            {"name": "G2", "rect": {}, "components": [{"type": "Image", "settings": {"color": [0.2, 0.4, 0.6, 0.5]}}]},
            {"name": "S1", "components": [{"type": "SpriteRenderer", "settings": {"color": [1, 1, 1, 1]}}]},
            {"name": "S2", "components": [{"type": "SpriteRenderer", "settings": {"color": [0.2, 0.4, 0.6, 0.5]}}]}]}})",
                                         "Fx.json");
        ASSERT_NE(templ, nullptr);
        GameObject* fx = templ->Instantiate();
        ASSERT_NE(fx, nullptr);
        // Asking for the base class finds whichever tween the row named, so one loop serves them
        // all.
        auto* tween = fx->GetComponent<TweenBase>();
        ASSERT_NE(tween, nullptr) << "the template made no tween";
        tween->ForceTo(c.t);
        Graphic* g[2] = {fx->Find("G1")->GetComponent<Graphic>(), fx->Find("G2")->GetComponent<Graphic>()};
        SpriteRenderer* s[2] = {fx->Find("S1")->GetComponent<SpriteRenderer>(), fx->Find("S2")->GetComponent<SpriteRenderer>()};
        EXPECT_FLOAT_EQ(g[0]->color().a, c.alphas[0]);
        EXPECT_FLOAT_EQ(g[1]->color().a, c.alphas[1]);
        EXPECT_FLOAT_EQ(s[0]->color.a, c.alphas[2]);
        EXPECT_FLOAT_EQ(s[1]->color.a, c.alphas[3]);
        EXPECT_EQ(g[1]->color().r, 0.2f);
        EXPECT_EQ(g[1]->color().b, 0.6f);
        EXPECT_EQ(s[1]->color.g, 0.4f);
        GameObject::Destroy(fx);
    }
}

// The two track tweens from templates: the named object moves or turns, its own stays put; x follows
// the time, the rest the track curve, and a world turn lands on the world angle.
TEST_F(TweenTargetTest, TrackTweensFromTemplatesMoveTheirNamedTarget) {
    RegisterRenderComponents();
    RegisterUiComponents();
    auto templ = Template::ParseText(R"({"root": {"name": "Fx", "children": [
        {"name": "Mover", "components": [{"type": "Pos2DTrackTween", "settings":
            {"target": "Moved", "from": [0, 0], "to": [40, 80], "local": true, "trackCurve": "easeInOut"}}]},
        {"name": "Turner", "components": [{"type": "Rot3DTrackTween", "settings":
            {"target": "Turned", "from": [0, 0, 0], "to": [90, 180, 360], "local": false, "trackCurve": "easeInOut"}}]},
        {"name": "Moved"}, {"name": "Turned"}]}})",
                                     "Fx.json");
    ASSERT_NE(templ, nullptr);
    GameObject* fx = templ->Instantiate();
    ASSERT_NE(fx, nullptr);
    // The root is moved and turned on purpose. The first tween works in local space, so its result
    // must not depend on this; the second sets world angles and has to make up for the root's 30
    // degrees.
    fx->transform().SetPosition({100, 0, 0});
    fx->transform().SetRotationZ(30);
    Transform& moved = fx->Find("Moved")->transform();
    moved.SetLocalPosition({0, 0, 5});
    fx->Find("Mover")->GetComponent<Pos2DTrackTween>()->ForceTo(0.25f);
    EXPECT_FLOAT_EQ(moved.localPosition().x, 10);
    EXPECT_FLOAT_EQ(moved.localPosition().y, 80 * 0.15625f);
    EXPECT_EQ(moved.localPosition().z, 5);
    EXPECT_EQ(fx->Find("Mover")->transform().localPosition(), (Vector3{0, 0, 0}));

    Transform& turned = fx->Find("Turned")->transform();
    turned.SetLocalEulerAngles({0, 0, 7});
    fx->Find("Turner")->GetComponent<Rot3DTrackTween>()->ForceTo(0.25f);
    // x is 90 * 0.25 = 22.5. The ease curve gives 0.15625 at 0.25, so y is 28.125 and the world z
    // is 56.25. The 7 degrees set beforehand are replaced, not added to.
    EXPECT_FLOAT_EQ(turned.localEulerAngles().x, 22.5f);
    EXPECT_FLOAT_EQ(turned.localEulerAngles().y, 180 * 0.15625f);
    EXPECT_NEAR(turned.rotationZ(), 360 * 0.15625f, 1e-3);
    EXPECT_EQ(fx->Find("Turner")->transform().localEulerAngles(), (Vector3{0, 0, 0}));
}
