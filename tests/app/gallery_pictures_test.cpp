// `tiles --gallery --screenshot`: the battle's tile and effect templates hold layout only, so their
// pictures show them only if the game dresses them as a battle does. Each picture is read back and
// looked at below the caption strip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "support/SdlFlow.h"
#include "app/CommandLine.h"
#include "game/GameRoot.h"
#include "battle_view/BattleGalleryStages.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/backend/sdl/Gallery.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/pool/PoolManager.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Distinct colours of the picture below the caption strip (56 pixels at the top).
size_t ColoursBelowCaption(const engine::Texture& png) {
    std::set<uint32_t> colours;
    for (int y = 60; y < png.height; y += 4)
        for (int x = 0; x < png.width; x += 4) colours.insert(png.GetPixel(x, y));
    return colours.size();
}

bool HasRedMarker(const engine::Texture& png) {
    for (int y = 60; y < png.height; y += 4)
        for (int x = 0; x < png.width; x += 4) {
            const uint32_t p = png.GetPixel(x, y);
            const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xFF), b = static_cast<int>((p >> 8) & 0xFF);
            if (r > 120 && r > 2 * g && r > 2 * b) return true;
        }
    return false;
}

TEST(GalleryPictures, BattleTilesAndEffectsAreShownAsInABattle) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path dir = fs::temp_directory_path() / ("tiles-gallery-pictures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Paths::SetPersistentDataPath((dir / "data").string());
    engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
    engine::Preferences::Reload();

    CommandLine cl = ParseCommandLine({"--gallery", "--screenshot", (dir / "g.png").string()});
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    {
        engine::SdlOptions opt = SdlOptionsFor(cl);
        opt.offscreen = true;
        opt.audio = false;
        auto backend = engine::CreateSdlBackend(opt);
        ASSERT_NE(backend, nullptr) << "no offscreen SDL window";
        // Fixed steps: the effects' tweens are at the same moment in every run.
        static_cast<engine::SdlBackend*>(backend.get())->SetClock(std::make_unique<sdlflow::SimulatedClock>());
        engine::Engine eng(std::move(backend));
        BootGame(eng, cl);
        eng.Run(1000);
        ASSERT_TRUE(eng.quitRequested()) << "the gallery pictured every template";
    }
    // The gallery's own list, numbered as its pictures are.
    const std::vector<std::string> templates = engine::Gallery::FindTemplates();
    engine::PoolManager::DestroyAll();

    auto picture = [&](const std::string& path) -> std::shared_ptr<engine::Texture> {
        for (size_t i = 0; i < templates.size(); ++i)
            if (templates[i] == path)
                return engine::Texture::LoadPngFile(
                    engine::Gallery::PictureName((dir / "g.png").string(), static_cast<int>(i + 1), path.substr(path.rfind('/') + 1)));
        return nullptr;
    };
    const auto stages = BattleGalleryStages();
    ASSERT_FALSE(stages.empty());
    for (const auto& [path, stage] : stages) {
        SCOPED_TRACE(path);
        auto png = picture(path);
        ASSERT_TRUE(png) << "no picture of a staged template";
        // A bare layout template draws nothing: the picture would be the background alone.
        EXPECT_GT(ColoursBelowCaption(*png), 8u);
    }
    // The wrong-touch marker is lit in its picture, not caught in the dark half of its blink.
    auto error = picture("Battle/Other/Error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(HasRedMarker(*error));

    engine::Gallery::ClearStages();
    engine::Resources::ClearCache();
    engine::Paths::Reset();
    engine::Preferences::Reload();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
