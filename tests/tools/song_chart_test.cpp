// Loads every shipped song's timing file with the battle's own loader and builds its chart the way the
// preloader does (track "Level_<name>", the Music row's base beat): each tile must start on the note
// it came from (the onset truncated to hundredths of a beat division, as the chart does), and the
// tile kinds must be those the song tool planned when it chose the base beat.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/ChartDifficulty.h"
#include "battle/EventTrackConfigLoader.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingLoader.h"
#include "battle/VexaBattleData.h"
#include "tables/TableMgr.h"

namespace {

using game::PlayNodeType;

const std::filesystem::path SONGS_DIR = std::filesystem::path(TILES_SOURCE_DIR) / "content/build/songs";

nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

struct ShippedSong {
    std::string name;
    nlohmann::json doc;
    std::filesystem::path folder;
};

std::vector<ShippedSong> Songs() {
    std::vector<ShippedSong> songs;
    const nlohmann::json index = ReadJson(SONGS_DIR / "songs.json");
    for (const auto& entry : index.at("songs")) {
        const auto folder = SONGS_DIR / entry.at("folder").get<std::string>();
        songs.push_back({entry.at("name").get<std::string>(), ReadJson(folder / "song.json"), folder});
    }
    return songs;
}

TEST(SongCharts, TimingFilesLoadAndMatchTheirClips) {
    const auto songs = Songs();
    ASSERT_GE(songs.size(), 10u);
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        std::string error;
        const auto timing = game::MusicTimingLoader::LoadFile(
            (song.folder / song.doc.at("files").at("timing").get<std::string>()).string(), &error);
        ASSERT_NE(timing, nullptr) << error;
        SF_INFO info{};
        SNDFILE* clip = sf_open((song.folder / song.doc.at("files").at("clip").get<std::string>()).c_str(), SFM_READ, &info);
        ASSERT_NE(clip, nullptr);
        sf_close(clip);
        EXPECT_TRUE(game::MusicTimingLoader::CheckClip(*timing, info.samplerate, info.frames, &error)) << error;
        EXPECT_EQ(timing->GetNumTempoSections(), 1);
    }
}

TEST(SongCharts, TilesSitOnTheirNotesForAnyLaneDraw) {
    for (const auto& song : Songs()) {
        SCOPED_TRACE(song.name);
        const auto timing = game::MusicTimingLoader::LoadFile(
            (song.folder / song.doc.at("files").at("timing").get<std::string>()).string());
        ASSERT_NE(timing, nullptr);
        // The table cell is read as a 32-bit float.
        const float baseBeat = std::stof(song.doc.at("musicRow").at("basebeat").get<std::string>());
        const auto* track = timing->GetTrackByID("Level_" + song.name);
        ASSERT_NE(track, nullptr);
        const auto& events = track->GetAllEvents();
        const float division = static_cast<float>(timing->GetTempoSectionAtIndex(0).GetSamplesPerBeat()) * baseBeat;

        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(seed);
            game::SeededBattleRandom random(seed);
            game::EventTrackConfigLoader loader(timing, "Level_" + song.name, baseBeat, random);
            const auto chart = loader.GetBattleData();
            ASSERT_NE(chart, nullptr);
            ASSERT_EQ(chart->phases.size(), 1u);
            std::map<PlayNodeType, int> counts;
            size_t next = 1;  // the lead event never becomes a tile
            for (const auto& node : chart->phases[0]->nodes) {
                ++counts[node->type];
                // Walk forward to the onset this tile came from: tiles keep note order.
                bool found = false;
                for (; next < events.size(); ++next) {
                    const float onset = static_cast<float>(events[next].startSample);
                    const float start = std::floor(onset / division * 100.0f) * 0.01f;
                    if (start == node->Start()) {
                        found = true;
                        ++next;
                        break;
                    }
                }
                ASSERT_TRUE(found) << "tile " << node->indexInPhase << " at " << node->Start() << " sits on no note";
                EXPECT_LE(node->End() - node->Start(), 8.0f);
            }
            const auto& planned = song.doc.at("chart");
            EXPECT_EQ(counts[PlayNodeType::Single], planned.at("Single").get<int>());
            EXPECT_EQ(counts[PlayNodeType::Double], planned.at("Double").get<int>());
            EXPECT_EQ(counts[PlayNodeType::Long], planned.at("Long").get<int>());
            // Auto play acts only while the battle runs: the last tile must end inside the clip.
            const auto& last = chart->phases[0]->nodes.back();
            EXPECT_LE(last->End() * division, static_cast<float>(timing->GetTotalSampleTime()));
        }
    }
}

// The song list's difficulty of every shipped song is the tiles per second of the chart the battle
// generates from it (tools/songs/song_difficulty.py writes the column); the lanes a seed draws do not
// change it. Every shipped song has its display title.
TEST(SongCharts, SongListDifficultyIsThatOfTheGeneratedChart) {
    game::TableMgr tables(std::filesystem::path(TILES_SOURCE_DIR) / "content");
    ASSERT_TRUE(tables.LoadTables(tables.CollectTables()));
    ASSERT_EQ(tables.SongInfoTable.ItemCount(), tables.MusicTable.ItemCount());
    for (const game::SongInfo_TableItem* info : tables.SongInfoTable.Items()) {
        const game::Music_TableItem* music = tables.MusicTable.GetItemByID(info->id);
        ASSERT_NE(music, nullptr) << info->id;
        SCOPED_TRACE(music->name);
        EXPECT_FALSE(info->title.empty());
        const auto timing = game::MusicTimingLoader::LoadFile((SONGS_DIR / music->name / "Music" / (music->name + ".timing.json")).string());
        ASSERT_NE(timing, nullptr);
        for (uint32_t seed : {1u, 77u}) {
            game::SeededBattleRandom random(seed);
            game::EventTrackConfigLoader loader(timing, music->EventTrackName(), music->basebeat, random);
            const auto chart = loader.GetBattleData();
            ASSERT_NE(chart, nullptr);
            EXPECT_NEAR(info->tilesPerSecond, game::TilesPerSecond(*chart), 0.005) << "seed " << seed;
        }
        EXPECT_GE(game::DifficultyMarks(info->tilesPerSecond), 1);
    }
}

}  // namespace
