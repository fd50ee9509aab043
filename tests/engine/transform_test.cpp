#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

class TransformTest : public EngineTest {};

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
    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});
}

TEST_F(TransformTest, ReparentKeepsOrDropsWorldPlacement) {
    auto* a = GameObject::Create("a");
    a->transform().SetLocalPosition({100, 0});
    auto* b = GameObject::Create("b");
    b->transform().SetLocalPosition({30, 40});
    b->transform().SetParent(&a->transform(), true);
    ExpectNear(b->transform().position(), {30, 40, 0});
    ExpectNear(b->transform().localPosition(), {-70, 40, 0});
    auto* c = GameObject::Create("c");
    c->transform().SetLocalPosition({5, 5});
    c->transform().SetParent(&a->transform(), false);
    ExpectNear(c->transform().position(), {105, 5, 0});
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_EQ(c->transform().GetSiblingIndex(), 1);
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(a->GetChild(0), c);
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
    obj->transform().SetParent(&off->transform());
    EXPECT_FALSE(obj->activeInHierarchy());
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(f->disables, 1);
}

TEST_F(TransformTest, RectTransformAnchorsAndPivot) {
    auto* canvas = GameObject::CreateUI("canvas");
    auto* root = canvas->rectTransform();
    root->sizeDelta = {720, 1280};
    root->pivot = {0, 0};
    auto* panel = GameObject::CreateUI("panel", root);
    auto* rt = panel->rectTransform();
    // Stretched across the bottom quarter with a 10-unit margin.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.25f};
    rt->sizeDelta = {-20, -20};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    EXPECT_FLOAT_EQ(rt->rect().width, 700);
    EXPECT_FLOAT_EQ(rt->rect().height, 300);
    ExpectNear(rt->position(), {360, 160, 0});
    Vector2 corners[4];
    rt->GetWorldCorners(corners);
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
