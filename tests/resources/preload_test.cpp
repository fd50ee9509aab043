// The whole road of a song: the package tool packs a tiny generated song and the tables, the game
// opens the packages, reads its tables from them, and the preloader turns the song into a chart.
#include "ResourcesFixture.h"
#include "battle/BattlePreloader.h"
#include "battle/BattleResManager.h"
#include "battle/BattleResUtilities.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "resources/BResourcesTextSource.h"
#include "tables/TableMgr.h"

using engine::LogLevel;
using restest::WriteFile;

namespace {

// Samples per second for the generated audio. The song lasts four seconds, which makes FRAMES
// 176400.
constexpr int RATE = 44100;
constexpr int FRAMES = RATE * 4;

// Builds the timing data of a song with one tempo section and one track named after the song.
std::string TimingJson(const std::string& name) {
    nlohmann::json events = nlohmann::json::array();
    // The events are 11025 samples apart, a quarter of a second or half a beat at 22050 samples
    // per beat. The last starts at 13 * 11025 = 143325, well inside the 176400 samples of the
    // clip.
    for (int i = 0; i < 14; ++i) events.push_back({{"startSample", i * 11025}});
    // In nlohmann::json a braced list made up only of name and value pairs becomes an object. The
    // extra braces around the tempo section therefore keep tempoSections an array with one object,
    // while tracks becomes an object keyed by track name.
    nlohmann::json j{{"sampleRate", RATE},
                     {"lengthSamples", FRAMES},
                     {"tempoSections", {{{"startSample", 0}, {"bpm", 120.0}, {"samplesPerBeat", 22050.0}, {"beatsPerMeasure", 4}}}},
                     {"tracks", {{"Level_" + name, events}}}};
    return j.dump();
}

// A song folder as the song tool writes it.
void WriteSong(const std::filesystem::path& songs, const std::string& name, int id) {
    auto dir = songs / name;
    // The clip has exactly the length that the timing file gives as lengthSamples, so the two
    // agree. The preview needs only a tenth of a second, 4410 samples.
    WriteFile(dir / "Music" / (name + ".wav"), restest::MakeWav(FRAMES, RATE));
    WriteFile(dir / "Music" / (name + ".timing.json"), TimingJson(name));
    WriteFile(dir / "MP3" / (name + ".wav"), restest::MakeWav(RATE / 10, RATE));
    WriteFile(dir / "Icon" / (name + ".png"), restest::MakePng(2, 2, std::vector<uint32_t>(4, 0x336699FFu)));
    // The paths under files are relative to the song's own folder, which is why they do not
    // contain the folder name.
    nlohmann::json song{{"name", name},
                        {"id", id},
                        {"files",
                         {{"clip", "Music/" + name + ".wav"},
                          {"timing", "Music/" + name + ".timing.json"},
                          {"preview", "MP3/" + name + ".wav"},
                          {"icon", "Icon/" + name + ".png"}}}};
    WriteFile(dir / "song.json", song.dump());
}

}  // namespace

// Builds real packages for each test by running the package tool on generated sources, then opens
// them and loads the tables from them. It needs python3 on the command path, and a failed tool run
// fails the test with the tool's log.
class SongPackageTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        // The sources are kept apart from the StreamingAssets folder that the tool writes, so the
        // tests reach the songs through the packages.
        auto src = root / "src";
        WriteSong(src / "songs", "TinySong", 1);
        WriteSong(src / "songs", "OtherSong", 2);
        WriteFile(src / "songs" / "songs.json",
                  R"({"songs": [{"id": 1, "name": "TinySong", "folder": "TinySong"}, {"id": 2, "name": "OtherSong", "folder": "OtherSong"}]})");
        // Three header lines, with the column names, the types and a second set of names, come
        // before the data rows. The ids and names must match those in songs.json, since LoadLevel
        // is given the table's id.
        WriteFile(src / "tables" / "Music.txt",
                  "id\tname\topen_type\topen_value\tsinger\tbasebeat\nint\tstring\tint\tint\tstring\tfloat\n"
                  "id\tname\topen\tvalue\tsinger\tbeat\n1\tTinySong\t0\t0\tNobody\t0.5\n2\tOtherSong\t0\t0\tNobody\t0.5\n");
        WriteFile(src / "tables" / "ScoreJudge.txt",
                  restest::ReadFile(std::filesystem::path(TILES_SOURCE_DIR) / "content/Resources/Table/ScoreJudge.txt"));
        // The paths are quoted because they may contain spaces. Both output streams go to
        // tool.log, which the assertion below prints when the exit status is not zero.
        std::string cmd = "python3 \"" + std::string(TILES_SOURCE_DIR) + "/tools/package/build_packages.py\" --out \"" +
                          (content / "StreamingAssets").string() + "\" --art \"" + (src / "tables").string() +
                          "=Table\" --songs \"" + (src / "songs").string() + "\" > \"" + (root / "tool.log").string() + "\" 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << restest::ReadFile(root / "tool.log");

        bool ready = false;
        // The callback writes to a local variable by reference, so it has to run before SetUp
        // returns. The two frames give it time, and the assertion confirms it.
        game::BResources::Load(writable.string(), [&] { ready = true; });
        Frames(2);
        ASSERT_TRUE(ready);
        tables = std::make_unique<game::TableMgr>(content);
        // Has to come before LoadTables, so that the tables are read out of the opened packages.
        tables->SetTextSource(std::make_shared<game::BResourcesTextSource>());
        ASSERT_TRUE(tables->LoadTables(tables->CollectTables()));
    }
    void TearDown() override {
        // The tables go before the base class cleans up the resources beneath them. This also
        // works when SetUp stopped early and the pointer is still null, because TearDown runs then
        // too.
        tables.reset();
        ResourcesTest::TearDown();
    }
    std::unique_ptr<game::TableMgr> tables;
};

TEST_F(SongPackageTest, ToolWritesManifestAndVersionFiles) {
    auto plat = content / "StreamingAssets" / "Android";
    auto version = nlohmann::json::parse(restest::ReadFile(plat / "Android_VersionConfig.json"));
    EXPECT_EQ(version["Platfrom"], "Android");
    EXPECT_EQ(version["Version"].get<double>(), 1.0);
    auto buildIn = nlohmann::json::parse(restest::ReadFile(plat / "Android_BuildIn.json"));
    for (const auto& item : version["Assets"]) {
        std::string local = item["LocalPath"];
        EXPECT_TRUE(std::filesystem::exists(plat / local)) << local;
        // Android_BuildIn.json maps hash names to local paths. Indexing a non-const json object
        // with an unknown key yields null, so an unlisted file fails the comparison instead of
        // throwing.
        EXPECT_EQ(buildIn[item["HashName"].get<std::string>()], local);
        EXPECT_TRUE(item["start"].get<bool>());
    }
    // Song pack, preview and icon per song, two tables, and the manifest itself.
    EXPECT_EQ(version["Assets"].size(), 2u * 3u + 2u + 1u);
    auto paths = game::BResources::GetDependentBundlesLocalPath("Music/TinySong");
    ASSERT_EQ(paths.size(), 1u);
    // The name of an asset inside the pack and the name of the pack itself must both lead to the
    // same single file.
    EXPECT_EQ(paths, game::BResources::GetDependentBundlesLocalPath("Music/Music_TinySong"));
    EXPECT_EQ(tables->MusicTable.GetItemByID(1)->name, "TinySong");
    EXPECT_TRUE(game::BResources::Load<engine::Texture>("Icon/TinySong"));
    EXPECT_TRUE(game::BResources::Load<engine::AudioClip>("MP3/TinySong"));
    auto clip = game::BResources::Load<engine::AudioClip>("Music/TinySong");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), FRAMES);
    // The asset name drops only the last extension, so TinySong.timing.json is loaded as
    // TinySong.timing.
    EXPECT_TRUE(game::BResources::Load<engine::TextAsset>("Music/TinySong.timing"));
}

TEST_F(SongPackageTest, PreloaderLoadsTheSongAndItsChartFromThePackage) {
    game::BattlePreloader* pre = game::BattlePreloader::Instance();
    ASSERT_TRUE(pre);
    // A fixed seed makes the chart's random choices the same in every run. The preloader is given
    // a pointer, so this object has to outlive the chart building below.
    game::SeededBattleRandom random(7);
    pre->SetRandom(&random);
    pre->LoadLevel(1);
    EXPECT_EQ(pre->levelId, 1);
    // LoadLevel creates the song instance and registers its timing data at once, but the chart is
    // built on a later frame. Until then the state is Undefine and battleData is empty.
    EXPECT_EQ(pre->loadState, game::PreloadState::Undefine);
    EXPECT_FALSE(pre->battleData);
    ASSERT_TRUE(pre->songInstance());
    auto* source = pre->songInstance()->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->samples(), FRAMES);
    EXPECT_EQ(game::MusicTimingRegistry::Instance().Count(), 1u);
    Frames(1);
    ASSERT_EQ(pre->loadState, game::PreloadState::Loaded);
    ASSERT_TRUE(pre->battleData);
    ASSERT_TRUE(pre->ScoreCollector);
    EXPECT_EQ(pre->ScoreCollector->BaseScore(), 1);
    auto chart = pre->battleData;
    // A later frame keeps the chart and the collector.
    auto collector = pre->ScoreCollector;
    Frames(2);
    // The same object as before, so later frames do not build the collector again and lose what it
    // has gathered.
    EXPECT_EQ(pre->ScoreCollector, collector);

    // Another song in the same scene: only its data is registered and only its chart arrives.
    pre->LoadLevel(1);
    // No frame runs between the two calls, so the second replaces a load whose chart was not yet
    // built. Only the second song may remain registered, and the first one's chart must not turn
    // up on the next frame.
    pre->LoadLevel(2);
    EXPECT_EQ(game::MusicTimingRegistry::Instance().Count(), 1u);
    EXPECT_TRUE(game::MusicTimingRegistry::Instance().Find("OtherSong"));
    Frames(1);
    EXPECT_EQ(pre->loadState, game::PreloadState::Loaded);
    EXPECT_EQ(pre->levelId, 2);
    EXPECT_NE(pre->battleData, chart);
    // The song's instance going away takes its registration with it.
    engine::Object::DestroyImmediate(pre->songInstance());
    // No frame is run first, so the registration has to be removed during the destruction itself.
    EXPECT_EQ(game::MusicTimingRegistry::Instance().Count(), 0u);
}

TEST_F(SongPackageTest, PreloaderEndsInErrorWithoutTimingData) {
    game::BattlePreloader* pre = game::BattlePreloader::Instance();
    engine::LogCapture cap;
    // The Music table has only ids 1 and 2, so the load fails inside the call, without waiting for
    // a frame.
    pre->LoadLevel(99);
    EXPECT_EQ(pre->loadState, game::PreloadState::Error);
    // A song row whose package has gone: no template, no timing data, so no chart.
    game::BResources::Reset();
    // The tables were read in SetUp and outlive the reset, so the row for id 1 is still found. The
    // failure comes later, when there is no timing data to build a chart from.
    pre->LoadLevel(1);
    Frames(1);
    EXPECT_EQ(pre->loadState, game::PreloadState::Error);
    EXPECT_FALSE(pre->ScoreCollector);
}

TEST_F(ResourcesTest, NodeResourcesPreloadBySkinAndComeFromPools) {
    for (const char* p : {"Battle/NodeBG/Default/LongBG", "Battle/NodeBG/Default/SingleBG", "Battle/NodeBG/Default/DoubleBG",
                          "Battle/NodeBG/Default/Extra"}) {
        std::string path = p;
        Res(path + ".json", restest::SimpleTemplate(path.substr(path.find_last_of('/') + 1)));
    }
    const auto& bg = game::BattleResUtilities::bgResData;
    EXPECT_EQ(bg.resList.size(), 3u);
    EXPECT_EQ(bg.resList[0].name, "LongBG");
    // The list order is LongBG, SingleBG, DoubleBG, so index 1 is SingleBG. Its 15 is the number
    // of idle instances expected in the pool below.
    EXPECT_EQ(bg.resList[1].preloadNum, 15);
    EXPECT_EQ(game::BattleResUtilities::effectResData.folder, "Battle/NodeEffect/");
    EXPECT_EQ(game::BattleResUtilities::effectResData.resList[0].preloadNum, 5);

    game::BattleResManager manager(bg.folder, bg.resList);
    // The skin name is added to the folder, giving Battle/NodeBG/Default/, and every listed
    // template is preloaded before the call returns: 7 + 15 + 8 = 30 idle instances.
    manager.SetSkin("Default");
    EXPECT_EQ(manager.pool()->CountDespawned("LongBG"), 7);
    EXPECT_EQ(manager.pool()->CountDespawned("SingleBG"), 15);
    EXPECT_EQ(manager.pool()->CountDespawned("DoubleBG"), 8);
    EXPECT_EQ(mgr->resources.count("Battle/NodeBG/Default/LongBG"), 1u);
    engine::GameObject* tile = manager.Instantiate("LongBG");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->activeSelf());
    // Instantiate takes an idle instance instead of making a new one, so 7 falls to 6, and Recycle
    // brings it back to 7.
    EXPECT_EQ(manager.pool()->CountDespawned("LongBG"), 6);
    manager.Recycle(tile);
    EXPECT_EQ(manager.pool()->CountDespawned("LongBG"), 7);
    // A template outside the preload list comes on first demand with one instance.
    ASSERT_TRUE(manager.Instantiate("Extra"));
    EXPECT_EQ(manager.pool()->CountSpawned("Extra"), 1);
    engine::LogCapture cap;
    EXPECT_FALSE(manager.Instantiate("Missing"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "预加载失败:Battle/NodeBG/Default/Missing"));
    Res("Battle/NodeBG/Default/Picture.png", restest::MakePng(1, 1, {0u}));
    // A resource exists under this name, but it is an image and not a template, so the result is
    // null with the same error as for a name that does not exist.
    EXPECT_FALSE(manager.Instantiate("Picture"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "预加载失败:Battle/NodeBG/Default/Picture"));
}
