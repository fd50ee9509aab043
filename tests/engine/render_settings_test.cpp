// The scene's fog and sky box: how much fog a depth gets in each mode, world sprites fogged while
// user-interface images are not, and the sky box drawn behind everything by the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/assets/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using engine::FogMode;
using engine::RenderSettings;

// Fog and sky box are static members of RenderSettings, so they outlive a test. This fixture puts
// them back after each one, which lets a test assign just the fields it cares about and rely on
// the defaults for the rest.
class RenderSettingsTest : public EngineTest {
protected:
    void TearDown() override {
        RenderSettings::Reset();
        EngineTest::TearDown();
    }
    // Matches the whole object path and gives null when the object drew nothing. The pointer goes
    // into the engine's last draw list, so look it up again after another frame.
    const engine::DrawCommand* Drawn(const std::string& path) const {
        for (const auto& cmd : eng->lastDrawList().commands)
            if (cmd.objectPath == path) return &cmd;
        return nullptr;
    }
};

// With density 0.1 and depth 10 the product is 1, and 1 squared is still 1, so both exponential
// modes give 1 - e^-1, about 0.632. Depth 5 tells them apart: 0.5 squared is 0.25.
TEST_F(RenderSettingsTest, FogAmountFollowsModeDensityAndDepth) {
    struct Case {
        bool fog;
        FogMode mode;
        float density, depth, amount;
    } cases[] = {
        {false, FogMode::Exponential, 0.1f, 10, 0},
        {true, FogMode::Exponential, 0.1f, 10, 1 - std::exp(-1.0f)},
        {true, FogMode::ExponentialSquared, 0.1f, 10, 1 - std::exp(-1.0f)},
        {true, FogMode::ExponentialSquared, 0.1f, 5, 1 - std::exp(-0.25f)},
        {true, FogMode::Exponential, 0.1f, -4, 0},  // behind the camera: no fog
        {true, FogMode::Linear, 0, 5, 0.5f},        // start 0, end 10
        {true, FogMode::Linear, 0, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogDensity = c.density;
        // Matters to the linear rows only: depth 5 of 10 gives 0.5, and depth 30 is held at 1. The
        // start distance is left at its default of 0.
        RenderSettings::fogEndDistance = 10;
        EXPECT_NEAR(RenderSettings::FogAmount(c.depth), c.amount, 1e-6);
    }
    RenderSettings::fogColor = {1, 0, 0, 1};
    RenderSettings::fogMode = FogMode::Linear;
    // Fog is still on and still ends at 10 from the last row of the table, so depth 5 mixes blue
    // and red half and half.
    const engine::Color seen = RenderSettings::ApplyFog({0, 0, 1, 0.5f}, 5.0f);
    EXPECT_FLOAT_EQ(seen.r, 0.5f);
    EXPECT_FLOAT_EQ(seen.b, 0.5f);
    EXPECT_FLOAT_EQ(seen.a, 0.5f) << "fog never changes how transparent a sprite is";
}

TEST_F(RenderSettingsTest, FogTintsWorldSpritesByDepthButNotTheInterface) {
    auto* cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    // Depth is counted from the camera: Near at z -10 has depth 0, Far at z 10 has depth 20, and
    // 0.05 × 20 = 1. Black fog then leaves e^-1, about 0.368, of the white.
    cam->transform().SetPosition({0, 0, -10});
    auto white = engine::SpriteOfTexture(engine::Texture::Create("t", 10, 10, 0xFFFFFFFF));
    for (auto [name, z] : {std::pair{"Near", -10.0f}, std::pair{"Far", 10.0f}}) {
        auto* sr = engine::GameObject::Create(name)->AddComponent<engine::SpriteRenderer>();
        sr->sprite = white;
        sr->transform().SetPosition({0, 0, z});
    }
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* image = engine::GameObject::CreateUI("Panel", &canvas->transform())->AddComponent<engine::Image>();
    image->rectTransform()->sizeDelta = {10, 10};
    // Far enough behind the sprites that fog would darken the panel almost to black if it were
    // applied to it.
    image->transform().SetPosition({0, 0, 50});
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Exponential;
    RenderSettings::fogDensity = 0.05f;
    RenderSettings::fogColor = {0, 0, 0, 1};
    Frames(1);
    ASSERT_TRUE(Drawn("Near") && Drawn("Far") && Drawn("Canvas/Panel"));
    EXPECT_FLOAT_EQ(Drawn("Near")->color.r, 1.0f) << "at the camera's depth";
    EXPECT_NEAR(Drawn("Far")->color.r, std::exp(-1.0f), 1e-6) << "20 units away";
    EXPECT_FLOAT_EQ(Drawn("Canvas/Panel")->color.r, 1.0f);
}

TEST_F(RenderSettingsTest, SkyBoxIsDrawnFirstAsGradientOrPicture) {
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    auto* sr = engine::GameObject::Create("Sprite")->AddComponent<engine::SpriteRenderer>();
    sr->sprite = engine::SpriteOfTexture(engine::Texture::Create("t", 10, 10, 0xFFFFFFFF));
    Frames(1);
    ASSERT_EQ(eng->lastDrawList().commands.size(), 1u) << "no sky box, nothing behind";

    auto sky = std::make_shared<engine::Material>();
    sky->SetColor("_BottomColor", {0, 0, 0, 1});
    sky->SetColor("_TopColor", {0, 0, 1, 1});
    RenderSettings::skybox = sky;
    Frames(1);
    const auto& cmds = eng->lastDrawList().commands;
    // The bands take the first SKY_BANDS places in the list and the sprite comes after them, so
    // the sky never covers it.
    ASSERT_EQ(cmds.size(), static_cast<size_t>(RenderSettings::SKY_BANDS) + 1);
    EXPECT_EQ(cmds.back().objectPath, "Sprite");
    // Bands run from bottom to top, black to blue. The margin of 0.02 allows the end bands to be
    // slightly off the pure end colours.
    EXPECT_LT(cmds.front().color.b, 0.02f);
    EXPECT_GT(cmds[RenderSettings::SKY_BANDS - 1].color.b, 0.98f);
    EXPECT_FLOAT_EQ(cmds.front().corners[0].y, 0.0f);
    EXPECT_FLOAT_EQ(cmds[RenderSettings::SKY_BANDS - 1].corners[1].y, 1280.0f) << "bands cover the screen";
    EXPECT_FLOAT_EQ(cmds.front().corners[2].x, 720.0f);

    // The material is shared with the settings, so this edit reaches the next frame without
    // assigning it again. A picture replaces all the bands with a single command.
    sky->mainTexture = engine::Texture::Create("sky", 4, 4, 0x336699FF);
    Frames(1);
    ASSERT_EQ(eng->lastDrawList().commands.size(), 2u);
    EXPECT_EQ(eng->lastDrawList().commands.front().texture, sky->mainTexture);
}

}  // namespace
