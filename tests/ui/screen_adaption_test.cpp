/*
 * Checks how cameras and window rectangles adapt to the screen's shape and to a notch. The tests
 * set a screen size or a notch height first, then activate an object whose component adapts it,
 * and compare the result in design units, 720 across the width. DeviceHelper turns the notch
 * height from NotchQuery into those units and keeps the answer, and FringerScreenSelfAdaption
 * applies it to the rectangles it lists. Objects are kept inactive while they are set up, because
 * the adaption works from the values it finds on activation.
 */
#include "UiTestUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/sdk/NotchQuery.h"
#include "ui/windows/CameraSelfAdaption.h"
#include "ui/windows/DeviceHelper.h"
#include "ui/windows/FringerScreenSelfAdaption.h"

using namespace engine;
using namespace game;

class ScreenAdaptionTest : public UiTest {
protected:
    // The notch height set by a test is static and would reach the next test, so it is cleared
    // here along with the fixture.
    void TearDown() override {
        NotchQuery::ResetForTests();
        UiTest::TearDown();
    }
};

// An orthographic size is half the visible height in design units, divided by 100. For 1080x2340
// the height is 2340 * 720 / 1080 = 1560 units, which gives 7.8; for 720x1280 it gives 6.4. A
// perspective camera keeps the 1.5 it was given.
TEST_F(ScreenAdaptionTest, CameraSizeFitsTheDesignWidth) {
    struct Case {
        int width, height;
        bool orthographic;
        float size;
    };
    for (const Case& c : {Case{720, 1280, true, 6.4f}, Case{1080, 2340, true, 7.8f}, Case{720, 1280, false, 1.5f}}) {
        backend->SetScreenSize(c.width, c.height);
        auto* go = GameObject::Create("camera");
        go->SetActive(false);
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 1.5f;
        go->AddComponent<CameraSelfAdaption>();
        go->SetActive(true);
        Frames(1);
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.size) << c.width << "x" << c.height;
        Object::Destroy(go);
        Frames(1);
    }
}

TEST_F(ScreenAdaptionTest, DesktopHasNoNotch) {
    LogCapture cap;
    auto* helper = DeviceHelper::Instance();
    ASSERT_NE(helper, nullptr);
    // The helper sits in the scene that survives scene changes, so its answer outlives a single
    // scene.
    EXPECT_EQ(helper->gameObject()->scene(), eng->dontDestroyScene());
    Frames(1);
    EXPECT_TRUE(NotchQuery::initialised());
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "NotchOffset:0"));
    EXPECT_FALSE(helper->IsNotchScreen());
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "NotchOffsetInPixel:0"));
    // The device is asked once.
    helper->NotchWidth();
    size_t asked = 0;
    // rfind with position 0 matches only at the start of the text, so this counts the lines that
    // begin with the prefix. IsNotchScreen and NotchWidth together must leave just one.
    for (auto& e : cap.Entries()) asked += e.text.rfind("NotchOffsetInPixel:", 0) == 0;
    EXPECT_EQ(asked, 1u);

    // Nothing moves on a screen without a notch.
    auto* root = GameObject::CreateUI("top");
    root->SetActive(false);
    root->rectTransform()->anchoredPosition = {0, -10};
    auto* fit = root->AddComponent<FringerScreenSelfAdaption>();
    fit->fringeAdeptArr_Pos.emplace_back(root->rectTransform());
    fit->offset = 20;
    root->SetActive(true);
    EXPECT_EQ(root->rectTransform()->anchoredPosition, (Vector2{0, -10}));
}

TEST_F(ScreenAdaptionTest, NotchMovesAndShrinksTheListedRectangles) {
    // The height is set before the helper is first asked, since the helper keeps its first answer.
    NotchQuery::SetNotchHeightForTests(120);
    backend->SetScreenSize(1080, 1920);  // 120 px of 1080 are 80 design units of 720
    auto* helper = DeviceHelper::Instance();
    EXPECT_FLOAT_EQ(helper->NotchWidth(), 80);
    EXPECT_TRUE(helper->IsNotchScreen());

    auto* root = GameObject::CreateUI("window");
    root->SetActive(false);
    auto* bar = GameObject::CreateUI("bar", &root->transform())->rectTransform();
    bar->anchoredPosition = {3, -50};
    auto* panel = GameObject::CreateUI("panel", &root->transform())->rectTransform();
    // A pivot away from the middle shows that the position is corrected along with the size. The
    // panel spans -250 to 750 at first. Losing 60 units of height at the top needs a new y of -250
    // + 0.25 * 940 = -15, which keeps the bottom at -250 and puts the top at 690.
    panel->pivot = {0.5f, 0.25f};
    panel->sizeDelta = {600, 1000};
    panel->anchoredPosition = {0, 0};
    auto* fit = root->AddComponent<FringerScreenSelfAdaption>();
    fit->fringeAdeptArr_Pos.emplace_back(bar);
    fit->fringeAdeptArr_Size.emplace_back(panel);
    fit->offset = 20;
    float panelBottom = panel->anchoredPosition.y - panel->pivot.y * panel->sizeDelta.y;
    float panelTop = panelBottom + panel->sizeDelta.y;
    root->SetActive(true);

    EXPECT_EQ(bar->anchoredPosition, (Vector2{3, -110}));  // moved down by 80 − 20
    EXPECT_EQ(panel->sizeDelta.y, 940);
    EXPECT_FLOAT_EQ(panel->anchoredPosition.y - panel->pivot.y * panel->sizeDelta.y, panelBottom);
    EXPECT_FLOAT_EQ(panel->anchoredPosition.y + (1 - panel->pivot.y) * panel->sizeDelta.y, panelTop - 60);

    // The helper's own start does not forget an answer it already has.
    Frames(1);
    EXPECT_FLOAT_EQ(helper->NotchWidth(), 80);
}
