// The drawing components on the headless engine: what each puts in the frame's draw list, and the
// triangles image fills and slices turn into.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "EngineFixture.h"
#include "engine/assets/Template.h"
#include "engine/assets/Texture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"

namespace {

using engine::Vector2;

// Builds small scenes in code, runs frames and reads back what the backend was given to present.
// Find and Order look at that presented list, while a few tests also check the engine's own last
// draw list.
class RenderTest : public EngineTest {
protected:
    // The sorting order becomes part of the name, so expected paths read like "Canvas5/F1". Two
    // canvases of the same order in one test would share a path, and Find could not tell them
    // apart.
    engine::GameObject* MakeCanvas(int order = 0) {
        auto* go = engine::GameObject::CreateUI("Canvas" + std::to_string(order));
        go->AddComponent<engine::Canvas>()->sortingOrder = order;
        return go;
    }
    // Position and size are in canvas units. The anchors stay as CreateUI leaves them, which for
    // these tests means the position is measured from the parent's centre.
    engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
        auto* go = engine::GameObject::CreateUI(name, &parent->transform());
        go->rectTransform()->anchoredPosition = pos;
        go->rectTransform()->sizeDelta = size;
        return go->AddComponent<engine::Image>();
    }
    // Matches the end of the path and returns the first hit, so a short name is enough as long as
    // no earlier command ends the same way. The length check comes first because the subtraction
    // is unsigned and would wrap round for a path shorter than the ending.
    const engine::DrawCommand* Find(const std::string& pathEnd) {
        for (auto& c : backend->presented().commands)
            if (c.objectPath.size() >= pathEnd.size() &&
                c.objectPath.compare(c.objectPath.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                return &c;
        return nullptr;
    }
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (auto& c : backend->presented().commands) out.push_back(c.objectPath);
        return out;
    }
};

TEST_F(RenderTest, CanvasScalesReferenceUnitsToTheViewport) {
    struct Case {
        int w, h;
        float match;
        Vector2 expectedBottomLeft, expectedTopRight;
    };
    // An image 100×50 units at (100, 0) from the centre.
    for (Case c : {Case{720, 1280, 0, {410, 615}, {510, 665}}, Case{360, 640, 0, {205, 307.5f}, {255, 332.5f}},
                   Case{720, 1440, 0, {410, 695}, {510, 745}}, Case{720, 1440, 1, {}, {}}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        backend->SetScreenSize(c.w, c.h);
        auto* canvas = MakeCanvas();
        canvas->GetComponent<engine::Canvas>()->matchWidthOrHeight = c.match;
        MakeImage(canvas, "Img", {100, 0}, {100, 50});
        Frames(1);
        const auto* cmd = Find("Img");
        ASSERT_TRUE(cmd);
        // This row's corners are left empty in the table and worked out here: s is 1.125, so the
        // left edge lands at 360 + 56.25 = 416.25 and the bottom at 720 - 28.125 = 691.875.
        if (c.match == 1) {
            // Matching the height: 1440 / 1280 pixels per unit, the image keeps its size in units.
            float s = 1440.0f / 1280.0f;
            c.expectedBottomLeft = {360 + 50 * s, 720 - 25 * s};
            c.expectedTopRight = {360 + 150 * s, 720 + 25 * s};
        }
        // Corner 0 is the bottom left and corner 2 the top right, so these two fix the position
        // and size of an upright rectangle.
        EXPECT_NEAR(cmd->corners[0].x, c.expectedBottomLeft.x, 1e-3f);
        EXPECT_NEAR(cmd->corners[0].y, c.expectedBottomLeft.y, 1e-3f);
        EXPECT_NEAR(cmd->corners[2].x, c.expectedTopRight.x, 1e-3f);
        EXPECT_NEAR(cmd->corners[2].y, c.expectedTopRight.y, 1e-3f);
        // The canvas must be gone before the next size is tried. Every case uses the same names,
        // and Find returns the first match, which could be the old image.
        engine::Object::DestroyImmediate(canvas);
    }
}

// Layout is checked once per frame's drawing and trusted for the rest of it; a write between frames,
// straight into a parent's fields, still moves what is drawn under it on the next frame. A steady
// frame presents nothing new, and what it shows still names its objects.
TEST_F(RenderTest, DrawingFollowsLayoutWrittenBetweenFramesAndSteadyFramesKeepTheirNames) {
    auto* canvas = MakeCanvas();
    auto* panel = engine::GameObject::CreateUI("Panel", &canvas->transform());
    panel->rectTransform()->sizeDelta = {200, 200};
    MakeImage(panel, "Item", {10, 0}, {20, 20});
    // A text under the same panel reads the layout twice (its corners and its scale).
    auto* label = engine::GameObject::CreateUI("Label", &panel->transform())->AddComponent<engine::Text>();
    label->SetText("hi");
    Frames(1);
    ASSERT_TRUE(Find("Panel/Item"));
    const float x0 = Find("Panel/Item")->corners[0].x;
    for (float dx : {30.0f, -5.0f, 0.5f}) {
        SCOPED_TRACE(dx);
        // Copied out as plain numbers, because the next frame replaces the commands that Find
        // points into.
        const float before = Find("Panel/Item")->corners[0].x, labelBefore = Find("Panel/Label")->corners[0].x;
        // A bare field write with no setter to announce it, so the next frame has to notice the
        // change by itself. One unit is one pixel here, so both children should move by exactly
        // dx.
        panel->rectTransform()->anchoredPosition.x += dx;
        Frames(1);
        EXPECT_TRUE(backend->presented().changed);
        EXPECT_FLOAT_EQ(Find("Panel/Item")->corners[0].x, before + dx);
        EXPECT_FLOAT_EQ(Find("Panel/Label")->corners[0].x, labelBefore + dx);
    }
    // The three moves add up: 30 - 5 + 0.5 = 25.5. An error that built up from frame to frame
    // would show here.
    EXPECT_FLOAT_EQ(Find("Panel/Item")->corners[0].x, x0 + 25.5f);
    // Nothing is written before these frames, so the last one must report no change while both
    // lists still hold the commands and their paths.
    Frames(2);
    EXPECT_FALSE(backend->presented().changed);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Canvas0/Panel/Item", "Canvas0/Panel/Label"}));
    ASSERT_EQ(eng->lastDrawList().commands.size(), 2u);
    EXPECT_EQ(eng->lastDrawList().commands[1].objectPath, "Canvas0/Panel/Label");
}

// The front canvas is made first, so creation order alone would give the wrong answer. Within a
// canvas a parent comes before its child, and siblings keep the order in which they were added.
TEST_F(RenderTest, DrawOrderFollowsCanvasOrderThenHierarchy) {
    auto* front = MakeCanvas(5);
    auto* back = MakeCanvas(-1);
    MakeImage(front, "F1", {}, {10, 10});
    auto* f2 = MakeImage(front, "F2", {}, {10, 10});
    MakeImage(f2->gameObject(), "F2child", {}, {10, 10});
    MakeImage(back, "B1", {}, {10, 10});
    // World sprites draw below every screen-space canvas, whatever their own order.
    auto* sprite = engine::GameObject::Create("World")->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::SpriteOfTexture(engine::Texture::Create("t", 10, 10, 0xFFFFFFFF));
    // Far above the front canvas's 5, yet the sprite must still come first: this order does not
    // lift it over a screen-space canvas.
    sprite->SetSortingOrder(100);
    // Hidden and transparent things are not drawn.
    MakeImage(front, "Hidden", {}, {10, 10})->gameObject()->SetActive(false);
    // Alpha 0 leaves the object active but gives it no command, so it must be missing from the
    // list just like the inactive one.
    MakeImage(front, "Clear", {}, {10, 10})->SetColor({1, 1, 1, 0});
    Frames(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"World", "Canvas-1/B1", "Canvas5/F1", "Canvas5/F2", "Canvas5/F2/F2child"}));
}

TEST_F(RenderTest, ImageCommandCarriesSpriteTintAndFill) {
    auto* canvas = MakeCanvas();
    auto tex = engine::Texture::Create("atlas", 64, 32, 0xFFFFFFFF);
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = tex;
    // On the 64×32 texture this gives u = 16 / 64 = 0.25, a width of 32 / 64 = 0.5 and a height of
    // 16 / 32 = 0.5.
    sprite->rect = {16, 8, 32, 16};  // pixels from the top left
    // The sprite holds four separate border values and the command holds two pairs: entry 0 comes
    // out as the x of the first pair, entry 3 as the y of the second.
    sprite->border[0] = 4;
    sprite->border[3] = 6;
    auto* img = MakeImage(canvas, "Bar", {}, {200, 40});
    img->sprite = sprite;
    img->SetColor({1, 0.5f, 0.25f, 0.8f});
    img->material = std::make_shared<engine::Material>();
    img->material->SetColor({0.5f, 1, 1, 0.5f});
    img->type = engine::Image::Type::Filled;
    // Values above 1 are held at 1, so the getter gives 1 and not 1.7.
    img->SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
    img->SetFillAmount(0.3f);
    Frames(1);
    const auto* cmd = Find("Bar");
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->texture, tex);
    EXPECT_FLOAT_EQ(cmd->uv.x, 0.25f);
    EXPECT_FLOAT_EQ(cmd->uv.y, 0.25f);  // bottom-left origin: 1 - (8 + 16) / 32
    EXPECT_FLOAT_EQ(cmd->uv.width, 0.5f);
    EXPECT_FLOAT_EQ(cmd->uv.height, 0.5f);
    // The image colour times the material colour, channel by channel: 1 × 0.5, 0.5 × 1, 0.25 × 1
    // and 0.8 × 0.5 = 0.4.
    EXPECT_EQ(cmd->color, (engine::Color{0.5f, 0.5f, 0.25f, 0.4f}));
    // The command has its own numbers for the image type: 2 for Filled here and 1 for Sliced
    // below. They are not the numbers a template uses, where 3 means Filled.
    EXPECT_EQ(cmd->imageType, 2);
    EXPECT_FLOAT_EQ(cmd->fillAmount, 0.3f);

    img->type = engine::Image::Type::Sliced;
    // Takes the size from the sprite's rect, 32×16, and not from the whole 64×32 texture.
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->sizeDelta, (Vector2{32, 16}));
    Frames(1);
    cmd = Find("Bar");
    EXPECT_EQ(cmd->imageType, 1);
    EXPECT_EQ(cmd->border[0], (Vector2{4, 0}));
    EXPECT_EQ(cmd->border[1], (Vector2{0, 6}));
    EXPECT_FLOAT_EQ(cmd->borderScale, 1.0f);
}

TEST_F(RenderTest, TextSizeFollowsTheCanvasScale) {
    // Half the reference width, so the canvas scale is 0.5 and the font size of 40 must reach the
    // backend as 20.
    backend->SetScreenSize(360, 640);
    auto* canvas = MakeCanvas();
    auto* go = engine::GameObject::CreateUI("Score", &canvas->transform());
    auto* text = go->AddComponent<engine::Text>();
    text->SetText("x 12");
    text->fontSize = 40;
    text->alignment = engine::TextAnchor::LowerRight;
    Frames(1);
    const auto* cmd = Find("Score");
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->kind, engine::DrawKind::Text);
    EXPECT_EQ(cmd->text, "x 12");
    EXPECT_FLOAT_EQ(cmd->fontSize, 20.0f);
    // The anchor travels as a plain number, with LowerRight as 8. A template uses the same kind of
    // number, so reordering the enum would change both.
    EXPECT_EQ(cmd->alignment, 8);
    text->SetText("");
    Frames(1);
    EXPECT_FALSE(Find("Score")) << "an empty text draws nothing";
}

TEST_F(RenderTest, CameraProjectsWorldSprites) {
    auto* camGo = engine::GameObject::Create("Cam");
    auto* cam = camGo->AddComponent<engine::Camera>();
    // The size is half the visible height: 1280 / (2 × 6.4) = 100 pixels per unit. With the camera
    // at x 1, the tile at (2, 1) is one unit right of and one unit above the screen centre.
    cam->orthographicSize = 6.4f;  // 100 pixels per unit on a 1280-high viewport
    cam->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    camGo->transform().SetPosition({1, 0, 0});
    auto* sr = engine::GameObject::Create("Tile")->AddComponent<engine::SpriteRenderer>();
    sr->sprite = engine::SpriteOfTexture(engine::Texture::Create("t", 50, 100, 0xFFFFFFFF));
    sr->transform().SetPosition({2, 1, 0});
    sr->sharedMaterial = std::make_shared<engine::Material>();
    // Nothing else here is transparent, so the 0.5 alpha expected below can only have come through
    // this property.
    sr->sharedMaterial->SetColor("_TintColor", {1, 1, 1, 0.5f});
    sr->flipX = true;
    Frames(1);
    const auto* cmd = Find("Tile");
    ASSERT_TRUE(cmd);
    // Centre at (360 + 100, 640 + 100); half size 25 × 50 pixels; flipped, so corner 0 is on the right.
    EXPECT_NEAR(cmd->corners[0].x, 485, 1e-3f);
    EXPECT_NEAR(cmd->corners[0].y, 690, 1e-3f);
    EXPECT_NEAR(cmd->corners[2].x, 435, 1e-3f);
    EXPECT_NEAR(cmd->corners[2].y, 790, 1e-3f);
    EXPECT_FLOAT_EQ(cmd->color.a, 0.5f);
    EXPECT_EQ(backend->presented().clearColor, cam->backgroundColor);
    // A renderer's own material is a copy: changing it leaves the shared one alone.
    auto shared = sr->sharedMaterial;
    sr->material()->SetColor("_TintColor", {1, 0, 0, 1});
    EXPECT_EQ(shared->GetColor("_TintColor"), (engine::Color{1, 1, 1, 0.5f}));
    EXPECT_NE(sr->material(), shared);
    // Going to the screen and back must return the starting point. The camera is off the origin,
    // so a conversion that forgot its position in one direction would fail.
    Vector2 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint({-3, 2.5f}));
    EXPECT_NEAR(back.x, -3, 1e-5f);
    EXPECT_NEAR(back.y, 2.5f, 1e-5f);
}

// The items are 50, 60 and 70 high. With item 1 hidden, item 2 follows item 0 directly, its top at
// 830 - 50 - 5 = 775. Upper centre alignment places a 100-wide item (280 - 100) / 2 = 90 in from
// the padded left edge.
TEST_F(RenderTest, VerticalLayoutStacksActiveChildrenFromTheTop) {
    auto* canvas = MakeCanvas();
    auto* list = engine::GameObject::CreateUI("List", &canvas->transform());
    list->rectTransform()->sizeDelta = {300, 400};
    auto* layout = list->AddComponent<engine::VerticalLayoutGroup>();
    layout->paddingTop = 10;
    layout->paddingLeft = 20;
    layout->spacing = 5;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    std::vector<engine::Image*> items;
    for (int i = 0; i < 3; ++i) items.push_back(MakeImage(list, "Item" + std::to_string(i), {}, {100, 50.0f + 10.0f * static_cast<float>(i)}));
    items[1]->gameObject()->SetActive(false);
    // Called directly because no frame runs in this test. After a setting changes it has to be
    // called again before positions or sizes are read.
    layout->SetLayout();
    // World corner 1 is the top left, the one that padding and spacing from the top act on.
    auto top = [](engine::Image* img) {
        engine::Vector2 c[4];
        img->rectTransform()->GetWorldCorners(c);
        return c[1];
    };
    // The list's top edge is at 640 + 200; inner width 280 from x = 360 - 150 + 20.
    EXPECT_NEAR(top(items[0]).y, 830, 1e-3f);
    EXPECT_NEAR(top(items[0]).x, 230 + 90, 1e-3f);
    EXPECT_NEAR(top(items[2]).y, 830 - 50 - 5, 1e-3f) << "the hidden item takes no room";
    EXPECT_FLOAT_EQ(layout->preferredHeight(), 10 + 50 + 5 + 70);
    // The layout now sets the child's width too: 300 less the left padding of 20 is 280, in place
    // of the item's own 100.
    layout->childControlWidth = true;
    layout->SetLayout();
    EXPECT_FLOAT_EQ(items[0]->rectTransform()->size().x, 280);
}

// Works on a bare command without the engine fixture. The quad is 200×100, an area of 20000, so a
// fill's expected area is just that times the amount.
TEST(QuadGeometryTest, FillsAndSlices) {
    engine::DrawCommand cmd;
    cmd.corners[0] = {100, 100};
    cmd.corners[1] = {100, 200};
    cmd.corners[2] = {300, 200};
    cmd.corners[3] = {300, 100};
    // The Rect is used as four limits here: width and height hold the largest x and y. It starts
    // turned inside out so that the first vertex replaces all four values.
    auto bounds = [](const engine::QuadGeometry& g) {
        engine::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (auto& v : g.vertices) {
            r.x = std::min(r.x, v.position.x);
            r.y = std::min(r.y, v.position.y);
            r.width = std::max(r.width, v.position.x);
            r.height = std::max(r.height, v.position.y);
        }
        return r;  // min x, min y, max x, max y
    };
    // Adds up the triangles, each half the absolute cross product of two of its sides. The
    // absolute value makes winding irrelevant, and overlapping triangles count twice, so an
    // overlap shows up as too much area.
    auto area = [](const engine::QuadGeometry& g) {
        float a = 0;
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            Vector2 p = g.vertices[static_cast<size_t>(g.indices[i])].position, q = g.vertices[static_cast<size_t>(g.indices[i + 1])].position,
                    r = g.vertices[static_cast<size_t>(g.indices[i + 2])].position;
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
        }
        return a;
    };
    engine::QuadGeometry g;
    cmd.imageType = 2;
    struct FillCase {
        int method, origin;
        float amount;
        engine::Rect bounds;  // min x, min y, max x, max y
    };
    // Method 0 fills along x and method 1 along y, and origin 1 starts from the far side. A
    // quarter along x is 50 of 200 pixels: 100 to 150 from origin 0, 250 to 300 from origin 1.
    for (FillCase c : {FillCase{0, 0, 0.25f, {100, 100, 150, 200}}, FillCase{0, 1, 0.25f, {250, 100, 300, 200}},
                       FillCase{1, 0, 0.5f, {100, 100, 300, 150}}, FillCase{1, 1, 0.5f, {100, 150, 300, 200}}}) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " origin " << c.origin);
        g.Clear();
        cmd.fillMethod = c.method;
        cmd.fillOrigin = c.origin;
        cmd.fillAmount = c.amount;
        engine::BuildQuadGeometry(cmd, 0, 0, g);
        EXPECT_EQ(bounds(g), c.bounds);
        EXPECT_FLOAT_EQ(area(g), 20000 * c.amount);
    }
    // Radial: whole eighths of a turn cover whole eighths of the quad (the sweep passes its corners
    // and edge midpoints); a quarter from the top, clockwise, is the top-right quarter.
    cmd.fillMethod = 4;
    cmd.fillOrigin = 2;
    // The smallest step is the triangle from the centre (200, 150) to the top midpoint and the
    // top-right corner: 100 × 50 / 2 = 2500, an eighth of 20000.
    for (float amount : {0.125f, 0.25f, 0.625f, 1.0f}) {
        g.Clear();
        cmd.fillAmount = amount;
        engine::BuildQuadGeometry(cmd, 0, 0, g);
        EXPECT_NEAR(area(g), 20000 * amount, 1.0f) << amount;
    }
    g.Clear();
    // Area alone cannot tell which quarter was filled, so the bounds are checked as well.
    cmd.fillAmount = 0.25f;
    engine::BuildQuadGeometry(cmd, 0, 0, g);
    EXPECT_EQ(bounds(g), (engine::Rect{200, 150, 300, 200}));

    // Sliced: 8-pixel texture borders at scale 2 are 16 screen pixels whatever the quad's size.
    g.Clear();
    cmd.imageType = 1;
    cmd.border[0] = {8, 8};
    cmd.border[1] = {8, 8};
    cmd.borderScale = 2;
    engine::BuildQuadGeometry(cmd, 32, 32, g);
    // Nine cells of two triangles with three indices each. The centre cell counts too.
    EXPECT_EQ(g.indices.size(), 9u * 6u);
    // Sets fold repeated coordinates together and leave just the grid lines: 100 + 16 and 300 - 16
    // on screen, 8 / 32 = 0.25 and 1 - 0.25 in the texture.
    std::set<float> xs, us;
    for (auto& v : g.vertices) {
        xs.insert(v.position.x);
        us.insert(v.uv.x);
    }
    EXPECT_EQ(xs, (std::set<float>{100, 116, 284, 300}));
    EXPECT_EQ(us, (std::set<float>{0, 0.25f, 0.75f, 1}));
    EXPECT_TRUE(engine::IsPlainRect(engine::DrawCommand{}) == false);
}

TEST_F(RenderTest, ParticleBurstLivesItsLifetimeWithoutTouchingTheGameRandom) {
    engine::Random::InitState(42);
    float before = engine::Random::Value();
    // Seeding again rewinds the game's generator. If the particles drew even one number from it,
    // the value read near the end would no longer equal this first one.
    engine::Random::InitState(42);
    auto* go = engine::GameObject::Create("Fx");
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->bursts = {{0, 12}};
    // Equal lower and upper limits give every particle the same lifetime, so the whole burst ends
    // together and the counts are exact.
    ps->startLifetime = ps->startLifetimeMax = 0.5f;
    ps->duration = 0.2f;
    ps->randomSeed = 3;
    auto* child = engine::GameObject::Create("Sparks", &go->transform())->AddComponent<engine::ParticleSystem>();
    EXPECT_TRUE(child->isPlaying()) << "a system made in code plays when it wakes";
    ps->Stop(true, true);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    EXPECT_TRUE(child->isPlaying()) << "play reaches child systems";
    // The burst is set for time 0, so even a tiny step releases all 12.
    ps->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->IsAlive());
    // The clock is now at 0.31, past the duration of 0.2 but short of the 0.5 lifetime. The next
    // step takes it to 0.56 and the particles are gone.
    ps->Simulate(0.3f);  // emission over, particles still flying
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive(false));
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive(false));
    EXPECT_FLOAT_EQ(engine::Random::Value(), before);

    // Stop keeps flying particles alive; Stop with clear and Clear remove them.
    ps->Play();
    ps->Simulate(0.01f);
    ps->Stop(true, false);
    EXPECT_TRUE(ps->IsAlive(false));
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    // The same seed gives the same burst.
    ps->Play();
    ps->Simulate(0.01f);
    // A copy, since the system's own list is cleared and filled again below. The size is asserted
    // before element 5 is read from both.
    auto first = ps->particles();
    ps->Stop(true, true);
    ps->Play();
    ps->Simulate(0.01f);
    ASSERT_EQ(ps->particles().size(), first.size());
    EXPECT_EQ(ps->particles()[5].velocity, first[5].velocity);
}

TEST_F(RenderTest, ComponentsComeFromTemplates) {
    // Templates name their components by text, so the names have to be registered before the
    // template is put to use.
    engine::RegisterRenderComponents();
    auto templ = engine::Template::ParseText(R"({"root": {"name": "Win", "rect": {"sizeDelta": [400, 300]},
        "components": [{"type": "Canvas", "settings": {"sortingOrder": 3}}],
        "children": [
          {"name": "Back", "rect": {"sizeDelta": [400, 300]},
           "components": [{"type": "Image", "settings": {"color": "#FF000080", "type": 3, "fillMethod": 1, "fillAmount": 0.5,
                                                         "raycastTarget": false}}]},
          {"name": "Title", "rect": {"sizeDelta": [400, 60]},
           "components": [{"type": "Text", "settings": {"text": "Hello", "fontSize": 30, "alignment": 4, "color": [0, 1, 0]}}]},
          {"name": "Ok", "rect": {"sizeDelta": [100, 60]},
           "components": [{"type": "Image", "settings": {}}, {"type": "Button", "settings": {"interactable": false}}]}
        ]}})", "test");
    ASSERT_TRUE(templ);
    auto* win = templ->Instantiate();
    ASSERT_TRUE(win);
    EXPECT_EQ(win->GetComponent<engine::Canvas>()->sortingOrder, 3);
    auto* back = win->Find("Back")->GetComponent<engine::Image>();
    // The last two hex digits are the alpha: 80 is 128 of 255. The title's colour below has only
    // three numbers and gets alpha 1.
    EXPECT_EQ(back->color(), (engine::Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(back->type, engine::Image::Type::Filled);
    EXPECT_EQ(back->fillMethod, engine::Image::FillMethod::Vertical);
    EXPECT_FALSE(back->raycastTarget);
    auto* title = win->Find("Title")->GetComponent<engine::Text>();
    EXPECT_EQ(title->text(), "Hello");
    EXPECT_EQ(title->fontSize, 30);
    Frames(1);
    ASSERT_TRUE(Find("Win/Title"));
    EXPECT_EQ(Find("Win/Title")->color, (engine::Color{0, 1, 0, 1}));
    // Also covers types the template above does not use. A name dropped from registration fails
    // here, with the name in the message.
    for (const char* name : {"Canvas", "Image", "RawImage", "Text", "Button", "VerticalLayoutGroup", "SpriteRenderer", "Camera",
                             "ParticleSystem", "Animator", "EventSystem", "EventTrigger"})
        EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;
}

}  // namespace

namespace {
// The canvas an object draws through is looked up once and kept: moving the object out from under
// it, or a canvas appearing above it, must still change where it lands on screen.
TEST_F(RenderTest, KeptCanvasFollowsReparentingAndNewCanvases) {
    auto* camGo = engine::GameObject::Create("Cam");
    camGo->AddComponent<engine::Camera>()->orthographicSize = 6.4f;  // 100 pixels per unit, centre (360, 640)
    auto* canvas = MakeCanvas();
    // Has no canvas at first, so an image moved under it has none above it at all.
    auto* holder = engine::GameObject::CreateUI("Holder");
    engine::Image* img = MakeImage(canvas, "Img", {0, 0}, {1, 1});
    // Each call runs a frame before looking, so it sees the latest hierarchy. An undrawn image
    // gives (-1, -1), which fails the comparison instead of reading through null.
    auto corner = [&] {
        Frames(1);
        const auto* cmd = Find("Img");
        return cmd ? cmd->corners[0] : Vector2{-1, -1};
    };
    // Under the screen-space canvas: reference units on the 720×1280 screen, one unit is one pixel.
    EXPECT_NEAR(corner().x, 359.5f, 1e-3f);
    // Passing false keeps the local values, so the image is still 1×1 at the origin. At 100 pixels
    // per unit its left edge is 360 - 50 = 310.
    img->transform().SetParent(&holder->transform(), false);
    EXPECT_NEAR(corner().x, 310.0f, 1e-3f) << "outside any canvas the camera projects it";
    holder->AddComponent<engine::Canvas>();
    EXPECT_NEAR(corner().x, 359.5f, 1e-3f) << "a canvas added above takes it back to screen space";
}
}  // namespace
