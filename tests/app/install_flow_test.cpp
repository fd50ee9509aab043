// A damaged install as a player meets it, in the SDL backend (offscreen, no sound): the game names the
// damage in a window instead of hanging on the login bar or opening an empty battle, the damaged song
// is unavailable in the song list, and a configured file server replaces the damaged file instead.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "../resources/LocalHttpServer.h"
#include "support/GameFlow.h"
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
using sdlflow::SongEntry;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so packages compare byte for byte and can be written back unchanged. A
// file that cannot be opened gives an empty string, since the iterators of a failed stream start
// at their end.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test damages its own copy of the content, and the process-wide paths, preferences and
// resources point at that copy from SetUp to TearDown. A test damages files after SetUp and before
// Boot, so the game meets the damage from its first frame.
class DamagedInstallTest : public ::testing::Test, public sdlflow::SdlDriver {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep runs side by side out of each other's folders; the removal
        // below clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("tiles-install-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The shipped content, copied so it can be damaged.
        const fs::path source = fs::path(TILES_SOURCE_DIR) / "content";
        fs::create_directories(root / "content");
        fs::copy(source / "Resources", root / "content/Resources", fs::copy_options::recursive);
        fs::copy(source / "StreamingAssets", root / "content/StreamingAssets", fs::copy_options::recursive);
        // The paths are switched before preferences and resources are renewed, so whatever is
        // loaded from here on comes from this test's folders.
        engine::Paths::SetContentPath((root / "content").string());
        engine::Paths::SetPersistentDataPath((root / "data").string());
        engine::Preferences::Reload();
        BResources::Reset();
    }
    void TearDown() override {
        // The game is closed first, while the resources and folders it was using still exist.
        Close();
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
        // The manifest names an asset by `Name`, while the file in the Art folder is called by its
        // `Hash`, so a test can only find a package through this lookup.
        for (auto& item : manifest)
            if (item["Name"] == name) return Art() / item["Hash"].get<std::string>();
        // A fatal assertion cannot be used in a function that returns a value, so this marks the
        // test failed and gives back an empty path.
        ADD_FAILURE() << name << " is not in the manifest";
        return {};
    }
    static void FlipBytes(const fs::path& file) {
        std::string bytes = ReadText(file);
        // Changes up to 16 bytes from the middle on and keeps the file's length: in 100 bytes
        // those at 50 to 65, in 10 bytes those at 5 to 9. XOR with a nonzero mask changes each
        // byte it touches.
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
        // The temporary stream closes at the end of this statement, so the changed bytes are
        // written out before the function returns.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    void Boot(AssetLoadPath artRoot, const std::string& server = {}) {
        engine::SdlOptions opt;
        opt.software = true;
        opt.windowWidth = 720;
        opt.windowHeight = 1280;
        Open(opt);
        // A fatal assertion inside Open leaves only Open, so Boot has to stop by itself.
        if (HasFatalFailure()) return;
        RegisterGameComponents();
        RegisterGameScenes();
        auto* go = engine::GameObject::Create("GameMain");
        // Config is added and filled before GameMain is added, so the settings are in place by the
        // time GameMain exists.
        auto* config = go->AddComponent<Config>();
        config->ArtRoot = artRoot;
        config->FileServerUrl = server;
        go->AddComponent<GameMain>();
    }
    // Frames until `done` holds; the SDL clock paces them, so the bound is generous.
    bool RunUntil(const std::function<bool()>& done) { return SdlDriver::RunUntil(done, 60 * 60); }
    // Polled from the first frame on, so it must also give null while there is no UIMgr yet.
    static WarningUI* Warning() { return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<WarningUI>("WarningUI") : nullptr; }

    fs::path root;
};

TEST_F(DamagedInstallTest, DamagedSongOneIsNamedAndUnavailableInsteadOfAnEmptyBattle) {
    FlipBytes(PackageOf("Music/Music_TwinkleStar"));
    // Capturing starts before Boot so that lines logged during startup are held too.
    engine::LogCapture cap;
    Boot(AssetLoadPath::StreamingAsset);
    ASSERT_TRUE(RunUntil([] { return Warning() != nullptr; })) << "scene " << engine::SceneManager::ActiveSceneName();
    ASSERT_TRUE(Warning()->warningTxt);
    EXPECT_EQ(Warning()->warningTxt->text(), "Song files are damaged: TwinkleStar. Reinstall the game.");
    EXPECT_TRUE(cap.ContainsSubstring("Install check: damaged "));
    EXPECT_NE(engine::SceneManager::ActiveSceneName(), "BattleScene");

    // Closing the window leads the new player to the song list, where song 1 cannot be started.
    ASSERT_TRUE(Warning()->closeBtn);
    Click(Warning()->closeBtn->gameObject(), "the warning's button");
    // The scene name alone is not enough: both rows are dereferenced below, so the wait also
    // covers their creation.
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene" && SongEntry(1) && SongEntry(2); }))
        << "scene " << engine::SceneManager::ActiveSceneName();
    EXPECT_EQ(SongEntry(1)->Action(), SongUI::StartAction::Unavailable);
    // Song 2 is the control: the damage must close one song and not the whole list.
    EXPECT_EQ(SongEntry(2)->Action(), SongUI::StartAction::Normal);
    ASSERT_TRUE(SongEntry(1)->startBtn);
    Click(SongEntry(1)->startBtn->gameObject(), "PLAY of song 1");
    // A scene change may take some frames, so checking right after the click could pass even if
    // the song had started.
    Frames(30);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene") << "a damaged song does not start";
}

TEST_F(DamagedInstallTest, DamagedSongTableIsNamedAndTheGameGoesOnToTheSongList) {
    // The text opens with the signature of a zip entry but holds no archive behind it, so a look
    // at the first four bytes would not notice the damage.
    std::ofstream(PackageOf("Table/Music"), std::ios::binary | std::ios::trunc) << "PK\x03\x04 truncated";
    Boot(AssetLoadPath::StreamingAsset);
    ASSERT_TRUE(RunUntil([] { return Warning() != nullptr; })) << "the login window waits for ever";
    EXPECT_EQ(Warning()->warningTxt->text(), "Song files are damaged: Table/Music. Reinstall the game.");
    Click(Warning()->closeBtn->gameObject(), "the warning's button");
    EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene"; }));
}

TEST_F(DamagedInstallTest, AFileServerReplacesTheDamagedPackageAndSongOnePlays) {
    const fs::path package = PackageOf("Music/Music_TwinkleStar");
    // The server holds the set as shipped (version 1.000).
    const fs::path served = root / "server/Android";
    fs::create_directories(served / "1.000");
    fs::copy_file(root / "content/StreamingAssets/Android/Android_VersionConfig.json", served / "Android_VersionConfig.json");
    // The good package is copied to the server, and its bytes are kept for the last check, before
    // FlipBytes spoils the shipped one. After that the served copy is the intact one.
    fs::copy_file(package, served / "1.000" / package.filename());
    const std::string good = ReadText(package);
    FlipBytes(package);
    // The server is a local of the test body, so it stays up through Boot and the frames in which
    // the game downloads.
    restest::LocalHttpServer server(root / "server");
    Boot(AssetLoadPath::Persistent, server.base());
    // A warning also ends the wait, so a failed download shows at the next check instead of using
    // up all the frames.
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "BattleScene" || Warning(); }));
    EXPECT_EQ(Warning(), nullptr);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "BattleScene");
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 1);
    EXPECT_EQ(ReadText(root / "data/Android" / ("Art/" + package.filename().string())), good)
        << "the replacement lands in writable storage, which is read before the shipped folder";
}

}  // namespace
