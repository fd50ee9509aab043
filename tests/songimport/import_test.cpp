// The importer on MIDI files the tests write: which track becomes the melody, the timing file's
// events against the notes' ticks (chords and ties are one onset each), every refusal with its line
// and nothing written, and the data folder after imports, a replacement, a removal and an interrupt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "MidiFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "songimport/LocalSongStore.h"
#include "songimport/MidiReader.h"
#include "songimport/SongImporter.h"
#include "songimport/SongPlan.h"

namespace {

namespace fs = std::filesystem;
using namespace game::songimport;
using songimporttest::MidiSketch;

using songimporttest::TwoTrackSong;
using songimporttest::WriteMidi;

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tiles-import-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "in");
        data = root / "data";
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path Write(const std::string& name, const MidiSketch& sketch) {
        const fs::path p = root / "in" / name;
        EXPECT_TRUE(WriteMidi(p, sketch));
        return p;
    }
    ImportResult Import(const fs::path& file, std::optional<std::string> title = std::nullopt, std::optional<int> track = std::nullopt) {
        ImportRequest r;
        r.file = file;
        r.title = std::move(title);
        r.composer = "Test Writer";
        r.track = track;
        r.dataFolder = data;
        r.takenNames = {"OdeToJoy", "TwinkleStar"};
        return ImportSong(r);
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(data)) out.push_back(fs::relative(e.path(), data).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    SongPlan Plan(const MidiSketch& sketch, std::optional<int> track = std::nullopt) {
        const fs::path p = Write("plan.mid", sketch);
        std::ifstream in(p, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        auto midi = ReadMidi(bytes, why);
        EXPECT_TRUE(midi) << why;
        if (!midi) return {};
        auto plan = PlanSong(*midi, track, why);
        EXPECT_TRUE(plan) << why;
        return plan ? *plan : SongPlan{};
    }

    fs::path root, data;
};

// The sample of a tick at 120 BPM and 480 ticks a beat: the first whole sample at or after it.
int64_t SampleAt(int64_t tick) { return (tick * 500000 * 44100 + 480'000'000 - 1) / 480'000'000; }

TEST_F(ImportTest, TheHighTrackIsTheMelodyAndEveryOnsetIsOneEventOnItsSample) {
    // The bass plays twice as many notes, but low: the tune is the melody.
    SongPlan plan = Plan(TwoTrackSong(12));
    EXPECT_EQ(plan.melodyTrack, 3);  // the conductor track is track 1
    EXPECT_EQ(plan.melodyTrackName, "Tune");
    EXPECT_TRUE(plan.trackChosen);
    ASSERT_EQ(plan.events.size(), 1u + 48u);
    EXPECT_EQ(plan.events[0], 0) << "the lead event the chart never uses";
    EXPECT_EQ(plan.leadSamples, 0) << "two beats of rest are lead-in enough";
    for (size_t k = 1; k < plan.events.size(); ++k) EXPECT_EQ(plan.events[k], SampleAt(960 + 480 * static_cast<int64_t>(k - 1)));
    EXPECT_DOUBLE_EQ(plan.samplesPerBeat, 22050.0);
    EXPECT_EQ(plan.baseBeatText, "1") << "quarter notes are one beat division each";
    EXPECT_EQ(plan.chart.singles, 47);
    EXPECT_EQ(plan.chart.longs, 1) << "the last note holds into the tail";
    // --track takes the bass instead.
    SongPlan bass = Plan(TwoTrackSong(12), 2);
    EXPECT_EQ(bass.melodyTrack, 2);
    EXPECT_FALSE(bass.trackChosen);
    EXPECT_EQ(bass.events.size(), 1u + 96u);
    EXPECT_EQ(bass.baseBeatText, "0.5");
}

TEST_F(ImportTest, ChordsTiesAndStrummedNotesAreOneOnsetEach) {
    MidiSketch sketch;
    const int q = sketch.ppqn;
    std::vector<songimporttest::Note> notes;
    for (int bar = 0; bar < 12; ++bar) {
        const int64_t at = static_cast<int64_t>(bar) * 4 * q + q;  // a beat of rest at the start of the file
        for (int p : {60, 64, 67}) notes.push_back({at, q, p});    // a chord
        notes.push_back({at + q, 2 * q, 72});                       // tied over two beats: one note
        notes.push_back({at + 3 * q, q, 71});
        notes.push_back({at + 3 * q + 6, q - 6, 74});  // struck 6 ticks (6 ms) late: the same onset
    }
    sketch.tracks.push_back({"Piano", notes});
    SongPlan plan = Plan(sketch);
    ASSERT_EQ(plan.events.size(), 1u + 3u * 12u);
    // One beat of lead-in is put before the music (the file starts its first note after one beat).
    EXPECT_EQ(plan.leadSamples, 0);
    for (int bar = 0; bar < 12; ++bar) {
        const int64_t at = static_cast<int64_t>(bar) * 4 * q + q;
        EXPECT_EQ(plan.events[1 + 3 * bar], SampleAt(at));
        EXPECT_EQ(plan.events[2 + 3 * bar], SampleAt(at + q));
        EXPECT_EQ(plan.events[3 + 3 * bar], SampleAt(at + 3 * q));
    }
    EXPECT_EQ(plan.chart.moved, 0);
    EXPECT_EQ(plan.chart.dropped, 0);
    EXPECT_TRUE(plan.baseBeatClean);

    // A first note at tick 0 gets a beat of silence before it, and every event moves with it.
    MidiSketch early;
    early.tracks.push_back({"Tune", songimporttest::Run(0, 48, q, q, {72, 76})});
    SongPlan moved = Plan(early);
    EXPECT_EQ(moved.leadSamples, 22050);
    EXPECT_EQ(moved.events[1], 22050);
    EXPECT_EQ(moved.events[2], 22050 + SampleAt(q));
}

TEST_F(ImportTest, WhatCannotBeAFairSongIsRefusedWithItsLineAndNothingWritten) {
    const int q = 480;
    auto song = [&](std::vector<songimporttest::Tempo> tempos, int bars) {
        MidiSketch s = TwoTrackSong(bars);
        s.tempos = std::move(tempos);
        return s;
    };
    MidiSketch silent;
    silent.tracks.push_back({"Empty", {}});
    struct Case {
        const char* name;
        std::string file;  // written as MIDI from `sketch`, or as these raw bytes when `raw`
        MidiSketch sketch;
        bool raw = false;
        std::string bytes;
        std::optional<int> track;
        std::string line;  // what the refusal says, in full
    };
    const std::vector<Case> cases = {
        {"tempo change", "tempo.mid", song({{0, 500000}, {16 * q, 526316}}, 12), false, "", std::nullopt,
         "tempo.mid: the tempo changes by 5.3 % at bar 5 (from 120.0 to 114.0 BPM); a song keeps one tempo"},
        {"no notes", "silent.mid", silent, false, "", std::nullopt, "silent.mid: the file has no notes"},
        {"short melody", "short.mid", TwoTrackSong(9), false, "", std::nullopt,
         "short.mid: the melody (track 3) lasts 18.0 s, bars 1 to 10; a song needs at least 20 s"},
        {"long melody", "long.mid", TwoTrackSong(301), false, "", std::nullopt,
         "long.mid: the melody (track 3) lasts 602.0 s, bars 1 to 302; a song lasts at most 10 min"},
        {"not MIDI", "notes.mid", {}, true, "just some text, not a song\n", std::nullopt, "notes.mid: it is not a MIDI file"},
        {"cut short", "cut.mid", {}, true, std::string("MThd\0\0\0\6\0\1\0\3\1\xE0MTrk\0\0\1\0\0\xFF", 24), std::nullopt,
         "cut.mid: it is not a MIDI file that can be read (damaged or cut short)"},
        {"event cut short inside its track", "event.mid", {}, true, std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\0\0\0\3\0\x90\x40", 25),
         std::nullopt, "event.mid: it is not a MIDI file that can be read (damaged or cut short)"},
        {"track above the range", "three.mid", TwoTrackSong(12), false, "", 4,
         "three.mid: there is no track 4 (the file has tracks 1 to 3)"},
        {"track 0", "three0.mid", TwoTrackSong(12), false, "", 0, "three0.mid: there is no track 0 (the file has tracks 1 to 3)"},
        {"track without notes", "conductor.mid", TwoTrackSong(12), false, "", 1, "conductor.mid: track 1 has no notes"},
        {"missing file", "", {}, true, "", std::nullopt, "nothing.mid cannot be read (no such file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = root / "in" / (c.file.empty() ? "nothing.mid" : c.file);
        if (!c.file.empty()) {
            if (c.raw) {
                std::ofstream(file, std::ios::binary) << c.bytes;
            } else {
                ASSERT_TRUE(WriteMidi(file, c.sketch));
            }
        }
        ImportResult r = Import(file, std::nullopt, c.track);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.refusal, c.line);
        EXPECT_TRUE(DataFiles().empty()) << "left behind: " << (DataFiles().empty() ? "" : DataFiles().front());
    }
    // Within 1 % the tempo is one tempo.
    EXPECT_TRUE(Import(Write("drift.mid", song({{0, 500000}, {16 * q, 504000}}, 12))).ok);
}

TEST_F(ImportTest, AnImportIsAPackageAndARowAndTheSameTitleReplacesIt) {
    const fs::path file = Write("walk.mid", TwoTrackSong(12));
    ImportResult first = Import(file, "Night Walk");
    ASSERT_TRUE(first.ok) << first.refusal;
    EXPECT_EQ(first.id, FIRST_LOCAL_ID);
    EXPECT_FALSE(first.replaced);
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"LocalSongs", "LocalSongs/10000", "LocalSongs/10000/song.pack", "LocalSongs/Music.txt"}));

    // The package holds the song's template, clip and timing file under the names the game asks for.
    auto bundle = engine::AssetBundle::LoadFromFile((data / "LocalSongs/10000/song.pack").string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"music/music_night walk.json", "music/night walk.ogg", "music/night walk.timing.json"}));
    auto clip = bundle->FindByName("Music/Night Walk");
    ASSERT_TRUE(clip && clip->As<engine::AudioClip>());
    const engine::AudioClip& audio = *clip->As<engine::AudioClip>();
    EXPECT_EQ(audio.frequency, 44100);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.samples(), first.plan.lengthSamples) << "the clip is as long as the timing file says";
    float peak = 0.0f;
    for (float x : audio.data) peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 0.75f);
    auto timing = bundle->FindByName("Music/Night Walk.timing");
    ASSERT_TRUE(timing && timing->As<engine::TextAsset>());
    const nlohmann::json doc = nlohmann::json::parse(timing->As<engine::TextAsset>()->text);
    EXPECT_EQ(doc.at("tempoSections").size(), 1u);
    EXPECT_EQ(doc.at("lengthSamples").get<int64_t>(), first.plan.lengthSamples);
    const auto& events = doc.at("tracks").at("Level_Night Walk");
    ASSERT_EQ(events.size(), first.plan.events.size());
    for (size_t k = 0; k < events.size(); ++k) EXPECT_EQ(events[k].at("startSample").get<int64_t>(), first.plan.events[k]);

    // The same title again replaces the song in place; another title is the next song.
    ImportResult again = Import(file, "Night Walk");
    ASSERT_TRUE(again.ok) << again.refusal;
    EXPECT_EQ(again.id, FIRST_LOCAL_ID);
    EXPECT_TRUE(again.replaced);
    ImportResult other = Import(Write("other.mid", TwoTrackSong(14)), "Morning");
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.id, FIRST_LOCAL_ID + 1);
    LocalSongStore store(data);
    std::vector<LocalSongRow> rows = store.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Night Walk");
    EXPECT_EQ(rows[0].singer, "Test Writer");
    EXPECT_EQ(rows[0].basebeat, "1");
    EXPECT_EQ(rows[1].name, "Morning");

    // Removing one takes its row and its package, nothing else.
    std::string error;
    ASSERT_TRUE(store.Remove(FIRST_LOCAL_ID, error)) << error;
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"LocalSongs", "LocalSongs/10001", "LocalSongs/10001/song.pack", "LocalSongs/Music.txt"}));
    EXPECT_FALSE(store.Remove(FIRST_LOCAL_ID, error));
}

TEST_F(ImportTest, TitlesAndComposersFromTheFileStayInsideTheFolderAndTheTable) {
    struct Case {
        std::optional<std::string> title;
        std::string trackName;  // the file's own name for itself (its first track's name)
        std::string want;
    };
    const Case cases[] = {
        {"../../../etc/passwd", "", "etc passwd"},
        {"Tab\there\nand a line", "", "Tab here and a line"},
        {std::nullopt, "..\\..\\Windows", "Windows"},
        {std::nullopt, "", "named"},      // neither: the file's name
        {"OdeToJoy", "", "OdeToJoy (2)"},  // a shipped song keeps its name
        {"/// ...", "", "named"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        MidiSketch sketch = TwoTrackSong(11);
        sketch.title = c.trackName;
        ImportRequest r;
        r.file = Write("named.mid", sketch);
        r.title = c.title;
        r.composer = std::string("Me\tand\r\nyou \xFF") + std::to_string(n++);
        r.dataFolder = data;
        r.takenNames = {"OdeToJoy"};
        ImportResult result = ImportSong(r);
        ASSERT_TRUE(result.ok) << result.refusal;
        EXPECT_EQ(result.title, c.want);
        EXPECT_EQ(result.composer, "Me and you " + std::to_string(n - 1));
    }
    // Every song is where it belongs and the table reads back row for row.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        EXPECT_TRUE(rel.rfind("in", 0) == 0 || rel.rfind("data", 0) == 0) << rel;
    }
    EXPECT_EQ(LocalSongStore(data).Rows().size(), 5u) << "\"named\" was imported twice, so it replaced itself";
}

TEST_F(ImportTest, AnInterruptedImportAndWhatOneLeftAreGone) {
    std::atomic<bool> cancel{true};
    ImportRequest r;
    r.file = Write("walk.mid", TwoTrackSong(12));
    r.dataFolder = data;
    r.cancel = &cancel;
    ImportResult result = ImportSong(r);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.refusal, "walk.mid: interrupted");
    EXPECT_TRUE(DataFiles().empty());

    // A process killed mid-import leaves its work folder; a removal cut short leaves a package with no
    // row. The next import tidies both away.
    fs::create_directories(data / "LocalSongs/.import-1-2");
    fs::create_directories(data / "LocalSongs/10007");
    std::ofstream(data / "LocalSongs/10007/song.pack") << "x";
    r.cancel = nullptr;
    ASSERT_TRUE(ImportSong(r).ok);
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"LocalSongs", "LocalSongs/10000", "LocalSongs/10000/song.pack", "LocalSongs/Music.txt"}));
}

}  // namespace
