/*
 * Checks how objects are placed in the world through their parents, for plain transforms and for
 * anchored rectangles. The tests build small hierarchies through GameObject, change them through
 * the transform setters or the public rectangle fields, and read back world positions, sibling
 * order, active state or corners. Expected values are mostly worked out by hand. The last test
 * instead compares a tree changed after it was read with one changed before, so it needs no
 * numbers of its own.
 */
#include <array>
#include <functional>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

class TransformTest : public EngineTest {};

// Compares with an absolute tolerance because rotation goes through floating-point sines and
// cosines, so a quarter turn need not give exact zeros. The checks are non-fatal, so all three
// axes are reported.
static void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, WorldPlacementThroughParents) {
    auto* parent = GameObject::Create("parent");
    parent->transform().SetLocalPosition({100, 50});
    parent->transform().SetLocalScale({2, 2, 1});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    auto* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({10, 0});
    // Rotated a quarter turn and doubled: (10, 0) becomes (0, 20) around the parent.
    ExpectNear(child->transform().position(), {100, 70, 0});
    // Setting a world position has to undo the parent's placement: the offset (-100, -50) is
    // turned back to (-50, 100) and halved, giving a local position of (-25, 50). Reading it back
    // runs the forward path again.
    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});
}

TEST_F(TransformTest, ReparentKeepsOrDropsWorldPlacement) {
    auto* a = GameObject::Create("a");
    a->transform().SetLocalPosition({100, 0});
    auto* b = GameObject::Create("b");
    b->transform().SetLocalPosition({30, 40});
    // With true the world position stays and the local one is recomputed: 30 - 100 = -70 in x.
    b->transform().SetParent(&a->transform(), true);
    ExpectNear(b->transform().position(), {30, 40, 0});
    ExpectNear(b->transform().localPosition(), {-70, 40, 0});
    auto* c = GameObject::Create("c");
    c->transform().SetLocalPosition({5, 5});
    // With false the local (5, 5) stays, so the object jumps to 100 + 5 = 105 in x.
    c->transform().SetParent(&a->transform(), false);
    ExpectNear(c->transform().position(), {105, 5, 0});
    EXPECT_EQ(a->childCount(), 2);
    // A new child goes to the end, behind b at index 0.
    EXPECT_EQ(c->transform().GetSiblingIndex(), 1);
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(a->GetChild(0), c);
    // Without a second argument the world position is kept, so c stays at (105, 5) although its
    // parent's offset is gone.
    c->transform().SetParent(nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    ExpectNear(c->transform().position(), {105, 5, 0});
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDisables) {
    struct Flag : Component {
        int disables = 0;
        void OnDisable() override { ++disables; }
    };
    auto* off = GameObject::Create("off");
    off->SetActive(false);
    auto* obj = GameObject::Create("obj");
    auto* f = obj->AddComponent<Flag>();
    // The object's own active flag must survive; only the state inherited from the parent changes.
    // The component hears of that exactly once.
    obj->transform().SetParent(&off->transform());
    EXPECT_FALSE(obj->activeInHierarchy());
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(f->disables, 1);
}

TEST_F(TransformTest, RectTransformAnchorsAndPivot) {
    auto* canvas = GameObject::CreateUI("canvas");
    auto* root = canvas->rectTransform();
    root->sizeDelta = {720, 1280};
    // A pivot at the lower left puts the canvas corner on the origin, so the world numbers below
    // can be read straight off the canvas.
    root->pivot = {0, 0};
    auto* panel = GameObject::CreateUI("panel", root);
    auto* rt = panel->rectTransform();
    // Stretched across the bottom quarter with a 10-unit margin.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.25f};
    // The anchors span 720 x 320, and a negative size shrinks that to 700 x 300. With a centred
    // pivot the middle lands at (360, 160).
    rt->sizeDelta = {-20, -20};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    EXPECT_FLOAT_EQ(rt->rect().width, 700);
    EXPECT_FLOAT_EQ(rt->rect().height, 300);
    ExpectNear(rt->position(), {360, 160, 0});
    Vector2 corners[4];
    rt->GetWorldCorners(corners);
    // Corner 0 is the lower left and corner 2 the upper right, the two that fix an unrotated
    // rectangle.
    EXPECT_FLOAT_EQ(corners[0].x, 10);
    EXPECT_FLOAT_EQ(corners[0].y, 10);
    EXPECT_FLOAT_EQ(corners[2].x, 710);
    EXPECT_FLOAT_EQ(corners[2].y, 310);
    EXPECT_TRUE(rt->ContainsWorldPoint({20, 20}));
    EXPECT_FALSE(rt->ContainsWorldPoint({5, 20}));
    // Moving through localPosition moves the anchored position by the same amount.
    rt->SetLocalPosition(rt->localPosition() + Vector3{5, 0, 0});
    EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 5);
}

// Layout is kept between lookups: every kind of change to an ancestor or the object itself must reach
// the corners read afterwards. Each case changes a laid-out tree whose corners were read (so kept), and
// compares with the same tree built fresh with the change already made.
TEST_F(TransformTest, KeptLayoutFollowsEveryChange) {
    struct Tree {
        GameObject *root, *panel, *item, *other;
    };
    // The change runs before the corners are first read, so a tree built with one cannot show
    // corners kept from an earlier state. Passing nullptr gives an empty function, which is
    // skipped.
    auto build = [](const std::function<void(Tree&)>& change) {
        Tree t{};
        t.root = GameObject::CreateUI("root");
        t.root->rectTransform()->sizeDelta = {720, 1280};
        t.other = GameObject::CreateUI("other");
        t.other->rectTransform()->sizeDelta = {200, 100};
        t.other->transform().SetLocalPosition({50, 60});
        t.panel = GameObject::CreateUI("panel", &t.root->transform());
        t.panel->rectTransform()->anchorMin = {0, 0};
        t.panel->rectTransform()->anchorMax = {1, 0.5f};
        t.panel->rectTransform()->sizeDelta = {-40, 0};
        t.item = GameObject::CreateUI("item", &t.panel->transform());
        t.item->rectTransform()->anchorMin = {0, 1};
        t.item->rectTransform()->anchorMax = {0, 1};
        t.item->rectTransform()->pivot = {0, 1};
        t.item->rectTransform()->sizeDelta = {100, 50};
        if (change) change(t);
        return t;
    };
    auto corners = [](GameObject* g) {
        // A std::array lets two sets of corners be compared by value; built-in arrays would
        // compare addresses.
        std::array<Vector2, 4> c;
        g->rectTransform()->GetWorldCorners(c.data());
        return c;
    };
    struct Case {
        const char* name;
        std::function<void(Tree&)> change;
    };
    // A new case must move at least one corner of the item, not just the changed object. "item
    // size", for example, moves only the lower two, as the pivot holds the top edge.
    const Case cases[] = {
        {"root size", [](Tree& t) { t.root->rectTransform()->sizeDelta.x = 500; }},
        {"root moved", [](Tree& t) { t.root->rectTransform()->anchoredPosition = {30, -20}; }},
        {"root scaled", [](Tree& t) { t.root->transform().SetLocalScale({0.5f, 2, 1}); }},
        {"root turned", [](Tree& t) { t.root->transform().SetLocalEulerAngles({0, 0, 30}); }},
        {"panel anchor", [](Tree& t) { t.panel->rectTransform()->anchorMax.y = 0.75f; }},
        {"panel pivot", [](Tree& t) { t.panel->rectTransform()->pivot = {0, 0}; }},
        {"item size", [](Tree& t) { t.item->rectTransform()->sizeDelta.y += 25; }},
        {"item local position", [](Tree& t) { t.item->transform().SetLocalPosition({10, 20, 0}); }},
        {"item re-parented, world kept, new parent moved",
         [](Tree& t) {
             t.item->transform().SetParent(&t.other->transform());
             // The move comes after the re-parenting, so the item must follow its new parent by
             // 100 in x.
             t.other->rectTransform()->anchoredPosition.x += 100;
         }},
        {"item re-parented, local kept", [](Tree& t) { t.item->transform().SetParent(&t.other->transform(), false); }},
        {"item to the scene root", [](Tree& t) { t.item->transform().SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree kept = build(nullptr);
        // This read is what makes the layout kept. Without it the later read would have nothing
        // stale to return.
        auto before = corners(kept.item);
        c.change(kept);
        auto after = corners(kept.item);
        Tree fresh = build(c.change);
        auto want = corners(fresh.item);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(after[i].x, want[i].x, 1e-3f) << "corner " << i;
            EXPECT_NEAR(after[i].y, want[i].y, 1e-3f) << "corner " << i;
        }
        // Guards the case itself: if the change left the corners alone, a stale layout would pass
        // the comparison above.
        EXPECT_TRUE(after != before) << "the case changes nothing it could catch";
        ExpectNear(kept.item->transform().position(), fresh.item->transform().position());
        // The item is listed separately because the last three cases take it out from under root.
        for (GameObject* g : {kept.root, kept.other, kept.item, fresh.root, fresh.other, fresh.item}) Object::Destroy(g);
        Frames(1);
    }
}
