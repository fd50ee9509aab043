// An imported song the way the game meets it: the shipped packages and table with the local song table
// read after them, the battle preloader loading the song from its own package, every tile on the note
// it came from, and three passes of headless auto play on the song's rendered clip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "MidiFixture.h"
#include "battle/BattlePreloader.h"
#include "battle/BattleResComponents.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/pool/PoolManager.h"
#include "engine/system/Paths.h"
#include "resources/BResourcesTextSource.h"
#include "resources/ResourceComponents.h"
#include "songimport/LocalSongStore.h"
#include "songimport/SongImporter.h"
#include "tables/TableMgr.h"
#include "tools/SongPlayHarness.h"
#include "game/PlayCommand.h"
#include <sstream>

namespace {

namespace fs = std::filesystem;
const fs::path SOURCE = TILES_SOURCE_DIR;

// Two tracks at one tempo: a melody of chords, tied notes and runs of eighths over a bass.
songimporttest::MidiSketch ChordsAndTies(int bars) {
    songimporttest::MidiSketch sketch;
    sketch.tempos = {{0, 600000}};  // 100 BPM
    sketch.numerator = 3;           // in three
    const int q = sketch.ppqn;
    std::vector<songimporttest::Note> tune, bass;
    for (int bar = 0; bar < bars; ++bar) {
        const int64_t at = q + static_cast<int64_t>(bar) * 3 * q;
        switch (bar % 3) {
            case 0:
                for (int p : {67, 71, 74}) tune.push_back({at, q, p});  // a chord
                tune.push_back({at + q, 2 * q, 76});                    // tied over the bar's last two beats
                break;
            case 1:
                for (int k = 0; k < 6; ++k) tune.push_back({at + k * q / 2, q / 2, 72 + (k % 3) * 2});
                break;
            default:
                tune.push_back({at, 3 * q - 30, 79});  // tied across the whole bar
                break;
        }
        for (int k = 0; k < 3; ++k) bass.push_back({at + k * q, q - 20, 43 + (k == 1 ? 7 : 0), 1});
    }
    sketch.tracks.push_back({"Bass", bass, 32});
    sketch.tracks.push_back({"Melody", tune, 0});
    return sketch;
}

class ImportedSongPlay : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("tiles-importplay-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Paths::SetContentPath((SOURCE / "content").string());
        engine::Paths::SetPersistentDataPath(data.string());
        engine::Resources::ClearCache();
        engine::RegisterEngineComponents();
        game::RegisterResourceComponents();
        game::RegisterBattleResComponents();
        auto made = std::make_unique<engine::HeadlessBackend>();
        backend = made.get();
        eng = std::make_unique<engine::Engine>(std::move(made));
    }
    void TearDown() override {
        tables.reset();
        game::BResources::Reset();
        engine::PoolManager::DestroyAll();
        eng.reset();
        game::MusicTimingRegistry::Instance().Clear();
        engine::Resources::ClearCache();
        engine::Paths::Reset();
        fs::remove_all(data);
    }
    // What the game does at start: packages, then the local songs in front of them, then the tables.
    bool Boot() {
        bool ready = false;
        game::BResources::Load(data.string(), [&] { ready = true; });
        game::songimport::InstallLocalSongResources(data);
        for (int i = 0; i < 3 && !ready; ++i) eng->Frame();
        tables = std::make_unique<game::TableMgr>(SOURCE / "content");
        tables->SetTextSource(std::make_shared<game::BResourcesTextSource>());
        const bool loaded = ready && tables->LoadTables(tables->CollectTables());
        game::songimport::AddLocalSongs(*tables, data);
        return loaded;
    }

    fs::path data;
    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<game::TableMgr> tables;
};

TEST_F(ImportedSongPlay, LoadsWithItsTilesOnItsNotesAndSurvivesThreeLoopsOfAutoPlay) {
    const fs::path midi = data / "waltz.mid";
    ASSERT_TRUE(songimporttest::WriteMidi(midi, ChordsAndTies(12)));
    game::songimport::ImportRequest request;
    request.file = midi;
    request.title = "Little Waltz";
    request.composer = "A. Player";
    request.dataFolder = data;
    const game::songimport::ImportResult imported = game::songimport::ImportSong(request);
    ASSERT_TRUE(imported.ok) << imported.refusal;
    EXPECT_EQ(imported.plan.melodyTrack, 3);
    EXPECT_TRUE(imported.plan.baseBeatClean);

    ASSERT_TRUE(Boot());
    // After the shipped songs, open to play, with its title and composer.
    std::vector<game::Music_TableItem*> rows = tables->MusicTable.Items();
    ASSERT_GE(rows.size(), 12u);
    const game::Music_TableItem& row = *rows.back();
    EXPECT_EQ(row.id, 10000);
    EXPECT_EQ(row.name, "Little Waltz");
    EXPECT_EQ(row.singer, "A. Player");
    EXPECT_EQ(row.open_type, game::MusicOpenType::None);
    EXPECT_EQ(game::BResources::GetDependentBundlesLocalPath(row.perfab()).size(), 0u) << "a local song is never downloaded";

    game::BattlePreloader* preloader = game::BattlePreloader::Instance();
    ASSERT_TRUE(preloader);
    game::SeededBattleRandom random(7);
    preloader->SetRandom(&random);
    preloader->LoadLevel(row.id);
    preloader->SetRandom(nullptr);
    ASSERT_TRUE(preloader->songInstance()) << "no template " << row.perfab();
    engine::AudioSource* music = preloader->songInstance()->GetComponentInChildren<engine::AudioSource>(true);
    ASSERT_TRUE(music && music->clip());
    eng->Frame();
    ASSERT_EQ(preloader->loadState, game::PreloadState::Loaded);
    std::shared_ptr<game::VexaBattleData> chart = preloader->battleData;
    ASSERT_TRUE(chart);
    const int64_t clipSamples = music->clip()->samples();
    EXPECT_EQ(clipSamples, imported.plan.lengthSamples);

    auto counts = songplay::CheckChartOnItsOnsets(row, *chart, clipSamples);
    ASSERT_TRUE(counts);
    // The tiles the importer foresaw when it chose the base beat: a chord is one tap, a tie one hold.
    EXPECT_EQ((*counts)[game::PlayNodeType::Single], imported.plan.chart.singles);
    EXPECT_EQ((*counts)[game::PlayNodeType::Double], imported.plan.chart.doubles);
    EXPECT_EQ((*counts)[game::PlayNodeType::Long], imported.plan.chart.longs);
    EXPECT_GT((*counts)[game::PlayNodeType::Long], 8) << "the tied notes hold";
    songplay::PlayThreeLoops(*eng, *backend, row, chart, music, clipSamples);
}

// The same kind of song through `tiles play`, which reads the player's imported songs from their data
// folder and plays them in the real battle scene; the folder is left as it was.
TEST(ImportedSongTilesPlay, AutoPlayGoesThroughThreePassesWithoutAMiss) {
    const fs::path data = fs::temp_directory_path() / ("tiles-importtilesplay-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    ASSERT_TRUE(songimporttest::WriteMidi(data / "waltz.mid", ChordsAndTies(12)));
    game::songimport::ImportRequest request;
    request.file = data / "waltz.mid";
    request.title = "Little Waltz";
    request.dataFolder = data;
    ASSERT_TRUE(game::songimport::ImportSong(request).ok);
    std::vector<std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(data)) before.push_back(e.path().string());

    engine::Paths::SetPersistentDataPath(data.string());
    engine::Paths::SetContentPath((SOURCE / "content").string());
    std::ostringstream out, err;
    const int code = game::RunPlayCommand({"Little Waltz", "--auto", "--seed", "5"}, out, err);
    engine::Paths::Reset();
    EXPECT_EQ(code, 0) << err.str();
    const nlohmann::json result = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(result.is_discarded()) << out.str();
    EXPECT_EQ(result.at("song"), "Little Waltz");
    EXPECT_EQ(result.at("passes"), 3);
    EXPECT_GT(result.at("touches").size(), 60u);
    std::vector<std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(data)) after.push_back(e.path().string());
    EXPECT_EQ(after, before) << "tiles play wrote into the player's folder";
    fs::remove_all(data);
}

}  // namespace
