// The game as a player meets it in a real window: the SDL backend (offscreen video, no sound device,
// a simulated clock) driven only through SDL events pushed into its queue: mouse buttons at
// window pixels, lane keys, Escape, focus changes and closing the window. The test reads the game's
// state only to know where things are on screen and when a tile reaches the line, as a player's eyes
// would. It runs at the default window size and in a 1920×1080 window, where every click crosses
// the letterbox.
#include <gtest/gtest.h>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "support/GameFlow.h"
#include "app/CommandLine.h"
#include "game/GameRoot.h"
#include "battle/BattleAudioManager.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/VexaBattleData.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "progress/StageData.h"
#include "resources/LocalHttpServer.h"
#include "engine/sdk/AndroidSettings.h"
#include "resources/VersionContorller.h"
#include "resources/BResources.h"
#include "resources/AssetConfig.h"
#include "resources/PackagePrefetch.h"
#include "tables/Music_TableItem.h"
#include "ui/windows/BattleLoading.h"
#include "ui/windows/BattleReliveUI.h"
#include "ui/windows/PauseUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/WarningUI.h"

using namespace game;
using namespace sdlflow;
namespace fs = std::filesystem;

namespace {

struct WindowSize {
    int w, h;
};

class SdlFlowTest : public GameFlowTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    // The game as `tiles` starts it, in a window of the test's size.
    void Launch(const std::vector<std::string>& args = {}) {
        GameFlowTest::Launch(args, std::make_unique<SimulatedClock>(), GetParam().w, GetParam().h);
    }

    // Two seconds of frames while the song's music is still being decoded: the frames go on, the
    // loading window's bar fills on their clock and the window stays up, and the battle waits.
    void TheLoadingWindowWaitsForTheMusic() {
        auto* loading = UIMgr::singleton()->FindUIObject<BattleLoading>("BattleLoading");
        ASSERT_NE(loading, nullptr);
        ASSERT_NE(loading->loadImg.get(), nullptr);
        const int before = eng->frameCount;
        for (int i = 0; i < 120; ++i) ASSERT_TRUE(Frame());
        EXPECT_EQ(eng->frameCount, before + 120);
        EXPECT_EQ(loading->loadImg->fillAmount(), 1.0f) << "the bar stood still while the song was decoded";
        EXPECT_TRUE(WindowOpen("BattleLoading"));
        EXPECT_FALSE(InScene("BattleScene")) << "the battle began before its music was decoded";
    }
};

TEST_P(SdlFlowTest, FromTheFirstLaunchThroughThreeSongsAndBackWithEveryButtonClicked) {
    Launch();
    ASSERT_NE(sdl, nullptr);

    // First launch: the login window, then straight into song 1.
    ASSERT_TRUE(RunUntil([] { return WindowOpen("LoginUI"); }, 10));
    WaitForTheStartTileAndPressIt();
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 1);

    // A few tiles by key presses, then a wrong tap: the run stops and the revive window comes.
    PlayTilesByKeys(5);
    WrongTap();
    ASSERT_TRUE(RunUntil([] { return WindowOpen("BattleReliveUI"); }, 60 * 10))
        << "no revive offer; battle " << BattleStateName(State());

    // "No thanks", then MENU on the result window.
    auto* relive = UIMgr::singleton()->FindUIObject<BattleReliveUI>("BattleReliveUI");
    ASSERT_NE(relive, nullptr);
    Click(relive->endBtn.get() ? relive->endBtn->gameObject() : nullptr, "No thanks");
    ASSERT_TRUE(RunUntil([] { return WindowOpen("BattleEndUI"); }, 60 * 5)) << "battle " << BattleStateName(State());
    Frame();
    Click(ActiveDescendant(Part("BattleEndUI", ""), "MainBtn"), "MENU");
    ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 10))
        << "scene " << engine::SceneManager::ActiveSceneName();
    CloseNewSongsIfShown();

    // PLAY on song 2; Escape pauses with the card, the glowing tile goes on.
    ASSERT_NO_FATAL_FAILURE(ClickPlayOf(2));
    WaitForTheStartTileAndPressIt();
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 2);
    PlayTilesByKeys(2);
    PressKey(SDLK_ESCAPE);
    EXPECT_EQ(State(), BattleState::ReStart);
    ASSERT_TRUE(WindowOpen("PauseUI")) << "no card says the battle is paused";
    for (int i = 0; i < 90; ++i) Frame();
    EXPECT_EQ(State(), BattleState::ReStart) << "the battle went on without the player";
    ClickAt(HeadTilePixel());
    ASSERT_TRUE(RunUntil([] { return State() == BattleState::Run; }, 60 * 5)) << BattleStateName(State());
    ASSERT_TRUE(RunUntil([] { return !WindowOpen("PauseUI"); }, 5));

    // Another window takes the focus: paused while away, the card again, then back to the list.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_EQ(State(), BattleState::Pause);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(State(), BattleState::Pause) << "the run failed behind the player's back";
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_EQ(State(), BattleState::ReStart);
    ASSERT_TRUE(WindowOpen("PauseUI"));
    Click(Part("PauseUI", "Panel/BackBtn"), "SONG LIST");
    ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 10))
        << "scene " << engine::SceneManager::ActiveSceneName();
    CloseNewSongsIfShown();

    // Song 4 costs 10 of the 15 gold a new player has.
    SongUI* song4 = SongEntry(4);
    ASSERT_NE(song4, nullptr);
    ASSERT_EQ(song4->Action(), SongUI::StartAction::Gold);
    Click(song4->startBtn.get() ? song4->startBtn->gameObject() : nullptr, "the gold button of song 4");
    ASSERT_TRUE(RunUntil([] { return InScene("BattleScene") && State() == BattleState::Prepare; }, 60 * 60))
        << "scene " << engine::SceneManager::ActiveSceneName();
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 4);

    // The player closes the window; the game ends and its saves are read back.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    bool ended = false;
    for (int i = 0; i < 5 && !ended; ++i) ended = !Frame();
    EXPECT_TRUE(ended) << "closing the window did not end the game";
    FinishGame(*eng, CommandLine{});
    eng->RaiseQuit();
    eng.reset();
    Models::ResetInstanceForTests();

    Models saved(dataDir.string());
    ASSERT_TRUE(saved.LoadFromFile());
    const PlayerData& p = saved.GetPlayerData();
    EXPECT_EQ(p.gold, 5);
    const StageData* s1 = p.stageDatas.Find(1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->finishTimes, 1);
    EXPECT_GT(s1->maxScore, 0);
    const StageData* s2 = p.stageDatas.Find(2);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->enterTimes, 1);
    EXPECT_EQ(s2->finishTimes, 0) << "a song left from the pause card is not a finished one";
    const StageData* s4 = p.stageDatas.Find(4);
    ASSERT_NE(s4, nullptr);
    EXPECT_TRUE(s4->isUnlock) << "the song bought for gold stays bought";
}

// The worker's sound decoder held shut until the test opens it (and handed bytes that are no sound
// while `damaged`), so a test sees what the frames do while a song's music is decoded. It notes the
// thread it ran on and the clip it made, to tell the music the battle plays was decoded there.
struct DecoderGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool damaged = false;
    std::atomic<int> reached{0};
    std::thread::id decodedOn;                    // guarded by mutex
    const engine::AudioClip* decoded = nullptr;   // guarded by mutex, the last clip made

    static std::shared_ptr<DecoderGate> Install() {
        auto gate = std::make_shared<DecoderGate>();
        PackagePrefetch::SetSoundDecoderForTests([g = gate](const std::string& name, const std::string& bytes) {
            ++g->reached;
            std::unique_lock lock(g->mutex);
            g->opened.wait(lock, [&] { return g->open; });
            static const std::string noise = "this is no sound file";
            const std::string& data = g->damaged ? noise : bytes;
            auto clip = engine::AudioClip::LoadMemory(name, data.data(), data.size());
            g->decodedOn = std::this_thread::get_id();
            g->decoded = clip.get();
            return clip;
        });
        return gate;
    }
    // A worker still held would keep the game from closing.
    static void Remove(DecoderGate& gate) {
        gate.Open();
        PackagePrefetch::SetSoundDecoderForTests({});
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    bool DecodedOn(std::thread::id thread) {
        std::lock_guard lock(mutex);
        return decodedOn == thread;
    }
    bool Made(const engine::AudioClip* clip) {
        std::lock_guard lock(mutex);
        return clip && clip == decoded;
    }
};

// A returning player starts a song whose package the file server has replaced (song 2, not yet on the
// device). When the download fails (the server answers 404) the player ends on the song list, by the
// warning's button or by Escape, and nothing of the song on disk was touched. When it succeeds the song
// is read and its music decoded on the worker behind the battle loading window, as an installed song is.
class SdlSongDownloadTest : public SdlFlowTest {
protected:
    static constexpr const char* SONG_PACKAGE = "Art/a04ef9e136ae930b4718d53ab9eaf098";  // Music_OdeToJoy, song 2

    void SetUp() override {
        SdlFlowTest::SetUp();
        VersionContorller::ResetForTests();
        const std::string shipped = std::string(TILES_SOURCE_DIR) + "/content/StreamingAssets";
        // The new package: the shipped one with an archive comment, so its bytes (and the hash that
        // names them) differ while it reads the same.
        std::ifstream in(shipped + "/Android/" + SONG_PACKAGE, std::ios::binary);
        std::string package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string comment = "version 2";
        ASSERT_GE(package.size(), 22u);
        ASSERT_EQ(package.compare(package.size() - 22, 4, "PK\x05\x06"), 0) << "the package ends in a comment already";
        package[package.size() - 2] = static_cast<char>(comment.size());
        package += comment;
        newHash = Md5Hex(package);
        // The server's version 2: the shipped set with song 2's package changed.
        nlohmann::json config = nlohmann::json::parse(std::ifstream(shipped + "/Android/Android_VersionConfig.json"));
        config["Version"] = 2.0;
        bool changed = false;
        for (auto& item : config["Assets"])
            if (item["LocalPath"] == SONG_PACKAGE) {
                item["HashName"] = newHash;
                item["start"] = false;
                changed = true;
            }
        ASSERT_TRUE(changed) << "song 2's package is not in the shipped set";
        fs::create_directories(dataDir / "server/Android/2.000");
        std::ofstream(dataDir / "server/Android/Android_VersionConfig.json") << config.dump(1);
        std::ofstream(dataDir / "server/Android/2.000" / newHash, std::ios::binary) << package;
        server = std::make_unique<restest::LocalHttpServer>(dataDir / "server", 120);
        ASSERT_TRUE(server->ok());

        // The deployment settings name the server; the save is a player who has played song 1.
        nlohmann::json settings = nlohmann::json::parse(std::ifstream(shipped + "/settings.json"));
        settings["FILE_SERVER_URL"] = server->base();
        settings["ART_ROOT"] = "Persistent";
        std::ofstream(dataDir / "settings.json") << settings.dump();
        engine::AndroidSettings::SetPathForTests((dataDir / "settings.json").string());
        SaveAPlayerWhoFinishedSongOne();
    }
    void TearDown() override {
        if (gate) DecoderGate::Remove(*gate);
        SdlFlowTest::TearDown();
        server.reset();
        engine::AndroidSettings::SetPathForTests("");
        VersionContorller::ResetForTests();
    }
    std::string NewPackageUrl() const { return "/Android/2.000/" + newHash; }
    static std::string WarningText() {
        auto* w = UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<WarningUI>("WarningUI") : nullptr;
        return w && w->warningTxt.get() ? w->warningTxt->text() : std::string();
    }

    void LaunchToTheSongListAndPlaySongTwo() {
        Launch();
        ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 30))
            << "scene " << engine::SceneManager::ActiveSceneName();
        CloseNewSongsIfShown();
        ClickPlayOf(2);
    }
    void StartSongTwoAndSeeItFail() {
        server->SetFault(NewPackageUrl(), restest::LocalHttpServer::Fault::NotFound);
        LaunchToTheSongListAndPlaySongTwo();
        ASSERT_TRUE(RunUntil([] { return WindowOpen("WarningUI"); }, 60 * 30))
            << "no warning; scene " << engine::SceneManager::ActiveSceneName();
        EXPECT_EQ(WarningText(), "Could not download song!");
        EXPECT_FALSE(WindowOpen("ResLoadingUI")) << "the download window would cover the warning";
        const auto asked = server->Requests();
        EXPECT_NE(std::find(asked.begin(), asked.end(), NewPackageUrl()), asked.end()) << "the song's new package was never asked for";
    }
    void EndsOnTheSongListWithTheSongIntact() {
        ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI") && !WindowOpen("WarningUI"); }, 60 * 10))
            << "scene " << engine::SceneManager::ActiveSceneName();
        EXPECT_FALSE(InScene("BattleScene"));
        // Nothing was written over or beside the package the game has.
        for (const auto& entry : fs::recursive_directory_iterator(dataDir / "Android"))
            EXPECT_EQ(entry.path().filename().string().find(fs::path(SONG_PACKAGE).filename().string()), std::string::npos)
                << entry.path();
        EXPECT_TRUE(fs::exists(std::string(TILES_SOURCE_DIR) + "/content/StreamingAssets/Android/" + SONG_PACKAGE));
        EXPECT_NE(SongEntry(2), nullptr) << "the song list shows song 2 again";
    }

    std::unique_ptr<restest::LocalHttpServer> server;
    std::string newHash;
    std::shared_ptr<DecoderGate> gate;
};

TEST_P(SdlSongDownloadTest, TheWarningsButtonLeadsBackToTheSongList) {
    StartSongTwoAndSeeItFail();
    Click(Part("WarningUI", "Panel/CloseBtn"), "OK");
    EndsOnTheSongListWithTheSongIntact();
}

TEST_P(SdlSongDownloadTest, EscapeOnTheWarningLeadsBackToTheSongList) {
    StartSongTwoAndSeeItFail();
    PressKey(SDLK_ESCAPE);
    EndsOnTheSongListWithTheSongIntact();
}

// The long part of a battle load, decoding the music, runs on the worker and in no frame: the frames
// go on while the decoder is held, and the battle plays the clip the worker made.
TEST_P(SdlSongDownloadTest, ADownloadedSongIsDecodedBehindTheLoadingWindowAndStartsWhenReady) {
    gate = DecoderGate::Install();
    LaunchToTheSongListAndPlaySongTwo();
    ASSERT_TRUE(RunUntil([&] { return gate->reached > 0 || InScene("BattleScene"); }, 60 * 30))
        << "scene " << engine::SceneManager::ActiveSceneName();
    ASSERT_EQ(gate->reached, 1) << "the downloaded song's music was not decoded by the worker";
    EXPECT_EQ(server->CountOf(NewPackageUrl()), 1);
    EXPECT_FALSE(WindowOpen("ResLoadingUI")) << "the download window stays drawn over the loading window";
    ASSERT_TRUE(WindowOpen("BattleLoading")) << "the downloaded song skipped the loading window";
    ASSERT_NO_FATAL_FAILURE(TheLoadingWindowWaitsForTheMusic());
    gate->Open();
    WaitForTheStartTileAndPressIt();
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 2);
    EXPECT_FALSE(gate->DecodedOn(std::this_thread::get_id())) << "the music was decoded inside a frame";
    engine::AudioSource* music = Battle()->AudioManager()->Source();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(gate->Made(music->clip().get())) << "the battle plays music decoded elsewhere than on the worker";
    EXPECT_EQ(gate->reached, 1) << "the song's music was decoded more than once";
}

// A downloaded package whose music cannot be decoded tells the player so (not that the download
// failed) and leads back to the song list; the download is kept, and the song starts from it next time.
TEST_P(SdlSongDownloadTest, ADownloadedSongThatCannotBeDecodedWarnsAndStartsOnTheNextTry) {
    gate = DecoderGate::Install();
    gate->damaged = true;
    gate->Open();
    LaunchToTheSongListAndPlaySongTwo();
    ASSERT_TRUE(RunUntil([] { return WindowOpen("WarningUI") || InScene("BattleScene"); }, 60 * 30))
        << "scene " << engine::SceneManager::ActiveSceneName();
    ASSERT_TRUE(WindowOpen("WarningUI")) << "the battle was entered with music the worker could not decode";
    EXPECT_EQ(WarningText(), "Could not load song!");
    EXPECT_FALSE(WindowOpen("ResLoadingUI"));
    EXPECT_FALSE(WindowOpen("BattleLoading")) << "the loading window would cover the warning";
    ASSERT_NO_FATAL_FAILURE(CloseTheWarningToTheSongList());

    gate->damaged = false;
    const int decodes = gate->reached;
    ASSERT_NO_FATAL_FAILURE(ClickPlayOf(2));
    WaitForTheStartTileAndPressIt();
    EXPECT_GT(gate->reached, decodes) << "the song's package was not read again";
    EXPECT_EQ(server->CountOf(NewPackageUrl()), 1) << "the song was downloaded again";
    EXPECT_TRUE(gate->Made(Battle()->AudioManager()->Source()->clip().get()));
}

// The song's packages are read and its music decoded on a worker while the loading window shows.
// The worker's decoder is held shut: the frames go on, the bar fills and the window stays up with
// nothing of the battle loaded until the decoder is let go; a decode that fails tells the player and
// leaves them on the song list, from where the same song then starts.
class SdlSongLoadTest : public SdlFlowTest {
protected:
    void SetUp() override {
        SdlFlowTest::SetUp();
        gate = DecoderGate::Install();
    }
    void TearDown() override {
        DecoderGate::Remove(*gate);
        SdlFlowTest::TearDown();
    }
    void OpenTheGate() { gate->Open(); }

    std::shared_ptr<DecoderGate> gate;
};

TEST_P(SdlSongLoadTest, TheFramesGoOnWhileTheSongIsDecodedAndTheBattleStartsWhenItIsReady) {
    Launch();
    // A first launch goes from the login straight into song 1.
    ASSERT_TRUE(RunUntil([] { return WindowOpen("BattleLoading"); }, 60 * 30)) << "scene " << engine::SceneManager::ActiveSceneName();
    ASSERT_TRUE(RunUntil([&] { return gate->reached > 0; }, 60 * 30)) << "the song's music was not decoded by the worker";
    ASSERT_NO_FATAL_FAILURE(TheLoadingWindowWaitsForTheMusic());
    EXPECT_EQ(gate->reached, 1) << "the decoder was asked again while it worked";
    OpenTheGate();
    WaitForTheStartTileAndPressIt();
    engine::AudioSource* music = Battle()->AudioManager()->Source();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_GT(music->clip()->samples(), 44100) << "the battle plays the music the worker decoded";
    EXPECT_EQ(gate->reached, 1) << "the battle decoded its music again";
}

TEST_P(SdlSongLoadTest, AFailedDecodeTellsThePlayerAndTheSongStartsOnTheNextTry) {
    gate->damaged = true;
    OpenTheGate();
    engine::LogCapture log;
    Launch();
    ASSERT_TRUE(RunUntil([] { return WindowOpen("WarningUI"); }, 60 * 30)) << "scene " << engine::SceneManager::ActiveSceneName();
    EXPECT_TRUE(log.ContainsSubstring("Audio data could not be decoded: ")) << "the decoder's line is missing";
    EXPECT_FALSE(WindowOpen("BattleLoading")) << "the loading window would cover the warning";
    EXPECT_FALSE(InScene("BattleScene"));
    ASSERT_NO_FATAL_FAILURE(CloseTheWarningToTheSongList());

    // The damaged read was not kept: with sound data the same song starts.
    gate->damaged = false;
    const int asked = gate->reached;
    ASSERT_NO_FATAL_FAILURE(ClickPlayOf(1));
    WaitForTheStartTileAndPressIt();
    EXPECT_GT(gate->reached, asked) << "the song's package was not read again";
    EXPECT_NE(Battle()->AudioManager()->Source()->clip(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DefaultWindow, SdlSongLoadTest, ::testing::Values(WindowSize{450, 800}),
                         [](const auto& size) { return std::to_string(size.param.w) + "x" + std::to_string(size.param.h); });

INSTANTIATE_TEST_SUITE_P(DefaultWindow, SdlSongDownloadTest, ::testing::Values(WindowSize{450, 800}),
                         [](const auto& size) { return std::to_string(size.param.w) + "x" + std::to_string(size.param.h); });

INSTANTIATE_TEST_SUITE_P(WindowSizes, SdlFlowTest, ::testing::Values(WindowSize{450, 800}, WindowSize{1920, 1080}),
                         [](const auto& size) { return std::to_string(size.param.w) + "x" + std::to_string(size.param.h); });

}  // namespace
