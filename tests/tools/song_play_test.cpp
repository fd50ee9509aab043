// Every song the game ships, the way the game meets it: the shipped packages are opened, the Music
// table is read from them, and the battle preloader loads each song from its template (which brings
// the song's clip and timing data). The chart it gives must put every tile on the note it came from,
// and the battle must then auto-play the chart on the song's own clip through three passes at the
// game's 60 frames a second, each pass faster, with every tile played and nothing missed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/BattleMainController.h"
#include "battle/BattlePreloader.h"
#include "battle/BattleResComponents.h"
#include "battle/BattleStandIns.h"
#include "battle/BattleState.h"
#include "battle/BattleTouchTypes.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingRegistry.h"
#include "battle/ScoreJudgeRow.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/pool/PoolManager.h"
#include "engine/system/Paths.h"
#include "resources/BResources.h"
#include "resources/BResourcesTextSource.h"
#include "resources/ResourceComponents.h"
#include "tables/TableMgr.h"
#include "tools/SongPlayHarness.h"

namespace {

using game::BattleState;
using game::PlayNodeType;

const std::filesystem::path SOURCE = TILES_SOURCE_DIR;

nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The game's resource world over the shipped content: an empty writable folder, so every package
// and the manifest come from the shipped streaming assets behind it.
class ShippedSongs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        writable = std::filesystem::temp_directory_path() / ("tiles-songplay-" + std::to_string(::getpid()));
        std::filesystem::remove_all(writable);
        std::filesystem::create_directories(writable);
        engine::Paths::SetContentPath((SOURCE / "content").string());
        engine::Paths::SetPersistentDataPath(writable.string());
        engine::Resources::ClearCache();
        engine::RegisterEngineComponents();
        game::RegisterResourceComponents();
        game::RegisterBattleResComponents();
        auto made = std::make_unique<engine::HeadlessBackend>();  // the game's pace: 1/60 s a frame
        backend = made.get();
        eng = std::make_unique<engine::Engine>(std::move(made));
        bool ready = false;
        game::BResources::Load(writable.string(), [&] { ready = true; });
        for (int i = 0; i < 3 && !ready; ++i) eng->Frame();
        manifestOpened = ready;
        tables = std::make_unique<game::TableMgr>(SOURCE / "content");
        tables->SetTextSource(std::make_shared<game::BResourcesTextSource>());
        tablesLoaded = ready && tables->LoadTables(tables->CollectTables());
    }
    static void TearDownTestSuite() {
        tables.reset();
        game::BResources::Reset();
        engine::PoolManager::DestroyAll();
        eng.reset();
        game::MusicTimingRegistry::Instance().Clear();
        engine::Resources::ClearCache();
        engine::Paths::Reset();
        std::filesystem::remove_all(writable);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) eng->Frame();
    }
    void CheckChart(const game::Music_TableItem& row, const game::VexaBattleData& chart, int64_t clipSamples);
    void CheckSong(const game::Music_TableItem& row);

    static inline std::filesystem::path writable;
    static inline engine::HeadlessBackend* backend = nullptr;
    static inline std::unique_ptr<engine::Engine> eng;
    static inline std::unique_ptr<game::TableMgr> tables;
    static inline bool manifestOpened = false, tablesLoaded = false;
};

void ShippedSongs::CheckChart(const game::Music_TableItem& row, const game::VexaBattleData& chart, int64_t clipSamples) {
    std::optional<std::map<PlayNodeType, int>> checked = songplay::CheckChartOnItsOnsets(row, chart, clipSamples);
    ASSERT_TRUE(checked);
    std::map<PlayNodeType, int>& counts = *checked;
    // What the song tool planned when it chose the base beat.
    const nlohmann::json song = ReadJson(SOURCE / "content/build/songs" / row.name / "song.json");
    const nlohmann::json& planned = song.at("chart");
    EXPECT_EQ(counts[PlayNodeType::Single], planned.at("Single").get<int>());
    EXPECT_EQ(counts[PlayNodeType::Double], planned.at("Double").get<int>());
    EXPECT_EQ(counts[PlayNodeType::Long], planned.at("Long").get<int>());
}

void ShippedSongs::CheckSong(const game::Music_TableItem& row) {
    game::BattlePreloader* preloader = game::BattlePreloader::Instance();
    ASSERT_TRUE(preloader);
    // Lanes drawn from a seed per song, so a failure replays the same chart.
    game::SeededBattleRandom random(static_cast<uint32_t>(row.id));
    preloader->SetRandom(&random);
    preloader->LoadLevel(row.id);
    preloader->SetRandom(nullptr);
    ASSERT_TRUE(preloader->songInstance()) << "no template " << row.perfab();
    engine::AudioSource* music = preloader->songInstance()->GetComponentInChildren<engine::AudioSource>(true);
    ASSERT_TRUE(music && music->clip()) << "the template brought no clip";
    Frames(1);
    ASSERT_EQ(preloader->loadState, game::PreloadState::Loaded);
    std::shared_ptr<game::VexaBattleData> chart = preloader->battleData;
    ASSERT_TRUE(chart);
    EXPECT_EQ(music->clip()->frequency, chart->sampleRate);
    const int64_t clipSamples = music->clip()->samples();

    CheckChart(row, *chart, clipSamples);
    if (HasFatalFailure()) return;
    songplay::PlayThreeLoops(*eng, *backend, row, chart, music, clipSamples);
}

TEST_F(ShippedSongs, EverySongLoadsWithItsTilesOnItsNotesAndSurvivesThreeLoopsOfAutoPlay) {
    ASSERT_TRUE(manifestOpened);
    ASSERT_TRUE(tablesLoaded);
    std::vector<std::string> names, built;
    for (const game::Music_TableItem* row : tables->MusicTable.Items()) names.push_back(row->name);
    const nlohmann::json index = ReadJson(SOURCE / "content/build/songs/songs.json");
    for (const auto& entry : index.at("songs")) built.push_back(entry.at("name").get<std::string>());
    EXPECT_EQ(names, built) << "the shipped table and the song tool's list differ";
    ASSERT_GE(names.size(), 10u);

    // A song that fails stops only its own checks; each clip is decoded once, at its load.
    for (const game::Music_TableItem* row : tables->MusicTable.Items()) {
        SCOPED_TRACE(row->name);
        CheckSong(*row);
    }
}

}  // namespace
