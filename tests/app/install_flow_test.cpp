// A damaged install as a player meets it, in the SDL backend (offscreen, no sound): the game names the
// damage in a window instead of hanging on the login bar or opening an empty battle, the damaged song
// is unavailable in the song list, and a configured file server replaces the damaged file instead.
#include <thread>
#include <chrono>
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "../resources/LocalHttpServer.h"
#include "game/Config.h"
#include "game/GameMain.h"
#include "game/GameRoot.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "progress/PlayerDataMgr.h"
#include "resources/AssetConfig.h"
#include "resources/BResources.h"
#include "resources/InstallCheck.h"
#include "tables/Music_TableItem.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/WarningUI.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DamagedInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("tiles-install-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The shipped content, copied so it can be damaged.
        const fs::path source = fs::path(TILES_SOURCE_DIR) / "content";
        fs::create_directories(root / "content");
        fs::copy(source / "Resources", root / "content/Resources", fs::copy_options::recursive);
        fs::copy(source / "StreamingAssets", root / "content/StreamingAssets", fs::copy_options::recursive);
        engine::Paths::SetContentPath((root / "content").string());
        engine::Paths::SetPersistentDataPath((root / "data").string());
        engine::Preferences::Reload();
        BResources::Reset();
    }
    void TearDown() override {
        eng.reset();
        BResources::Reset();
        InstallCheck::Reset();
        fs::remove_all(root);
        engine::Paths::Reset();
        engine::Preferences::Reload();
    }
    fs::path Art() const { return root / "content/StreamingAssets/Android/Art"; }
    // The package file that holds the asset `name`.
    fs::path PackageOf(const std::string& name) const {
        auto manifest = nlohmann::json::parse(ReadText(Art() / "Config.json"));
        for (auto& item : manifest)
            if (item["Name"] == name) return Art() / item["Hash"].get<std::string>();
        ADD_FAILURE() << name << " is not in the manifest";
        return {};
    }
    static void FlipBytes(const fs::path& file) {
        std::string bytes = ReadText(file);
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    void Boot(AssetLoadPath artRoot, const std::string& server = {}) {
        engine::SdlOptions opt;
        opt.offscreen = true;
        opt.software = true;
        opt.audio = false;
        opt.windowWidth = 720;
        opt.windowHeight = 1280;
        auto backend = engine::CreateSdlBackend(opt);
        ASSERT_TRUE(backend);
        eng = std::make_unique<engine::Engine>(std::move(backend));
        RegisterGameComponents();
        RegisterGameScenes();
        auto* go = engine::GameObject::Create("GameMain");
        auto* config = go->AddComponent<Config>();
        config->ArtRoot = artRoot;
        config->FileServerUrl = server;
        go->AddComponent<GameMain>();
    }
    // Frames until `done` holds; the SDL clock paces them, so the bound is generous.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 60 * 60) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            eng->Frame();
        }
        // The frames run on a simulated clock, but start-up also waits on real time (the worker that
        // checks the shipped packages, a local server), which a busy machine slows: keep stepping,
        // giving the other threads time, for up to a minute before calling the wait failed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            eng->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // A click on the middle of a UI element, as the player's mouse gives it (window pixels, top down).
    void Click(engine::RectTransform* rect) {
        engine::Vector2 c[4];
        rect->GetWorldCorners(c);
        const int x = static_cast<int>((c[0].x + c[2].x) / 2);
        const int y = 1280 - static_cast<int>((c[0].y + c[2].y) / 2);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            eng->Frame();
        }
    }
    static WarningUI* Warning() { return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<WarningUI>("WarningUI") : nullptr; }
    static SongUI* SongEntry(int id) {
        for (SongUI* s : engine::FindObjectsOfType<SongUI>())
            if (s->musicRes && s->musicRes->id == id) return s;
        return nullptr;
    }

    fs::path root;
    std::unique_ptr<engine::Engine> eng;
};

TEST_F(DamagedInstallTest, DamagedSongOneIsNamedAndUnavailableInsteadOfAnEmptyBattle) {
    FlipBytes(PackageOf("Music/Music_TwinkleStar"));
    engine::LogCapture cap;
    Boot(AssetLoadPath::StreamingAsset);
    ASSERT_TRUE(RunUntil([] { return Warning() != nullptr; })) << "scene " << engine::SceneManager::ActiveSceneName();
    ASSERT_TRUE(Warning()->warningTxt);
    EXPECT_EQ(Warning()->warningTxt->text(), "Song files are damaged: TwinkleStar. Reinstall the game.");
    EXPECT_TRUE(cap.ContainsSubstring("Install check: damaged "));
    EXPECT_NE(engine::SceneManager::ActiveSceneName(), "BattleScene");

    // Closing the window leads the new player to the song list, where song 1 cannot be started.
    ASSERT_TRUE(Warning()->closeBtn);
    Click(Warning()->closeBtn->rectTransform());
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene" && SongEntry(1) && SongEntry(2); }))
        << "scene " << engine::SceneManager::ActiveSceneName();
    EXPECT_EQ(SongEntry(1)->Action(), SongUI::StartAction::Unavailable);
    EXPECT_EQ(SongEntry(2)->Action(), SongUI::StartAction::Normal);
    ASSERT_TRUE(SongEntry(1)->startBtn);
    Click(SongEntry(1)->startBtn->rectTransform());
    for (int i = 0; i < 30; ++i) eng->Frame();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene") << "a damaged song does not start";
}

TEST_F(DamagedInstallTest, DamagedSongTableIsNamedAndTheGameGoesOnToTheSongList) {
    std::ofstream(PackageOf("Table/Music"), std::ios::binary | std::ios::trunc) << "PK\x03\x04 truncated";
    Boot(AssetLoadPath::StreamingAsset);
    ASSERT_TRUE(RunUntil([] { return Warning() != nullptr; })) << "the login window waits for ever";
    EXPECT_EQ(Warning()->warningTxt->text(), "Song files are damaged: Table/Music. Reinstall the game.");
    Click(Warning()->closeBtn->rectTransform());
    EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene"; }));
}

TEST_F(DamagedInstallTest, AFileServerReplacesTheDamagedPackageAndSongOnePlays) {
    const fs::path package = PackageOf("Music/Music_TwinkleStar");
    // The server holds the set as shipped (version 1.000).
    const fs::path served = root / "server/Android";
    fs::create_directories(served / "1.000");
    fs::copy_file(root / "content/StreamingAssets/Android/Android_VersionConfig.json", served / "Android_VersionConfig.json");
    fs::copy_file(package, served / "1.000" / package.filename());
    const std::string good = ReadText(package);
    FlipBytes(package);
    restest::LocalHttpServer server(root / "server");
    Boot(AssetLoadPath::Persistent, server.base());
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "BattleScene" || Warning(); }));
    EXPECT_EQ(Warning(), nullptr);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "BattleScene");
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 1);
    EXPECT_EQ(ReadText(root / "data/Android" / ("Art/" + package.filename().string())), good)
        << "the replacement lands in writable storage, which is read before the shipped folder";
}

}  // namespace
