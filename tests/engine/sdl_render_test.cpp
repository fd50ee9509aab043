// The SDL backend drawing offscreen: object trees and templates rendered to pixels and pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/assets/Template.h"
#include "engine/assets/Texture.h"
#include "engine/backend/sdl/Gallery.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/Text.h"

namespace {

std::filesystem::path TempPng(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("tiles-sdl-" + std::to_string(::getpid()) + "-" + name + ".png");
}

class SdlScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

TEST_F(SdlScreenshotTest, ToolkitSamplePicture) {
    auto path = TempPng("sample");
    engine::SdlOptions opt;
    opt.screenshotPath = path.string();
    opt.screenshotFrame = 3;
    opt.audio = false;
    auto backend = engine::CreateSdlBackend(opt);
    ASSERT_TRUE(backend);
    engine::Engine eng(std::move(backend));
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::BuildToolkitSample(&canvas->transform());
    eng.Run(20);
    auto tex = engine::Texture::LoadPngFile(path.string());
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 720);
    EXPECT_EQ(tex->height, 1280);
    if (!std::getenv("TILES_KEEP_PICTURES")) std::filesystem::remove(path);
}

}  // namespace
