// Importing a player's three-minute MIDI file: the whole import (read, plan, render with the General
// MIDI sound font, Ogg Vorbis, package, table) and its steps. The target is under 10 s for the whole.
#include <benchmark/benchmark.h>
#include <smf.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "songimport/MidiReader.h"
#include "songimport/SongImporter.h"
#include "songimport/SongPlan.h"
#include "songimport/SongRender.h"

namespace {

namespace fs = std::filesystem;
using namespace game::songimport;

// 90 bars of 4/4 at 120 BPM (three minutes): a melody of eighths and quarters over chords and a bass.
const std::string& ThreeMinuteMidi() {
    // Built on the first call and kept for the process, so every benchmark works on the same bytes
    // and later calls cost nothing. An empty string means the song could not be built or saved.
    static const std::string bytes = [] {
        smf_t* smf = smf_new();
        if (smf_set_ppqn(smf, 480) != 0) return std::string();
        const int q = 480;
        // Ticks are absolute from the start of the track, not deltas, which lets the loops below
        // compute each event's place directly. A negative data byte is left out of the message.
        auto add = [&](smf_track_t* t, int tick, int a, int b, int c) { smf_track_add_event_pulses(t, smf_event_new_from_bytes(a, b, c), tick); };
        smf_track_t* conductor = smf_track_new();
        smf_add_track(smf, conductor);
        unsigned char tempo[] = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
        smf_track_add_event_pulses(conductor, smf_event_new_from_pointer(tempo, sizeof tempo), 0);
        const int pitches[] = {72, 74, 76, 77, 79, 77, 76, 74};
        for (int voice = 0; voice < 3; ++voice) {
            smf_track_t* t = smf_track_new();
            smf_add_track(smf, t);
            // The voice number doubles as the MIDI channel, so it must agree with the low digit of
            // the note events below: 0x90, 0x91, 0x92.
            add(t, 0, 0xC0 | voice, voice == 2 ? 32 : 0, -1);
            for (int bar = 0; bar < 90; ++bar) {
                // One quarter of silence leads in: bar 0 starts at tick 480, bar 1 at 2400.
                const int at = q + bar * 4 * q;
                if (voice == 0) {
                    for (int k = 0; k < 6; ++k) {
                        // Four eighths, then two quarters: offsets 0, 240, 480, 720, 960 and 1440
                        // within the 1920-tick bar.
                        const int start = at + (k < 4 ? k * q / 2 : 2 * q + (k - 4) * q);
                        // Each note ends 10 ticks before the next begins. Bar 1 closes on pitch 76
                        // and bar 2 opens on it, so without the gap the release and the new strike
                        // would share a tick.
                        const int len = k < 4 ? q / 2 - 10 : q - 10;
                        add(t, start, 0x90, pitches[(bar + k) % 8], 90);
                        add(t, start + len, 0x80, pitches[(bar + k) % 8], 0);
                    }
                } else if (voice == 1) {
                    for (int p : {60, 64, 67}) add(t, at, 0x91, p, 60);
                    for (int p : {60, 64, 67}) add(t, at + 4 * q - 20, 0x81, p, 0);
                } else {
                    for (int k = 0; k < 4; ++k) {
                        add(t, at + k * q, 0x92, 36 + (k % 2) * 7, 80);
                        add(t, at + k * q + q - 20, 0x82, 36 + (k % 2) * 7, 0);
                    }
                }
            }
        }
        // The song goes through a file because smf_save writes to a path; the process id keeps
        // concurrent runs apart.
        const fs::path tmp = fs::temp_directory_path() / ("tiles-bench-" + std::to_string(::getpid()) + ".mid");
        const bool saved = smf_save(smf, tmp.string().c_str()) == 0;
        smf_delete(smf);
        if (!saved) return std::string();
        std::ifstream in(tmp, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        fs::remove(tmp);
        return ss.str();
    }();
    return bytes;
}

fs::path WriteInput(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path file = dir / "three-minutes.mid";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << ThreeMinuteMidi();
    return file;
}

void BM_ImportThreeMinuteFile(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("tiles-bench-import-" + std::to_string(::getpid()));
    ImportRequest request;
    request.file = WriteInput(dir);
    // Shared by all iterations and removed together with the input once the loop is done.
    request.dataFolder = dir / "data";
    for (auto _ : state) {
        ImportResult result = ImportSong(request);
        if (!result.ok) state.SkipWithError(result.refusal.c_str());
        benchmark::DoNotOptimize(result.id);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ImportThreeMinuteFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadAndPlan(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        auto midi = ReadMidi(ThreeMinuteMidi(), why);
        // When reading fails no plan is attempted, and why still holds the reader's reason.
        auto plan = midi ? PlanSong(*midi, std::nullopt, why) : std::nullopt;
        if (!plan) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_ReadAndPlan)->Unit(benchmark::kMillisecond);

// Reading and planning happen once, outside the timed loop. Levelling is timed for both arguments,
// so the difference between them is the encoding.
void BM_RenderAndEncode(benchmark::State& state) {
    std::string why;
    auto midi = ReadMidi(ThreeMinuteMidi(), why);
    auto plan = midi ? PlanSong(*midi, std::nullopt, why) : std::nullopt;
    if (!plan) {
        state.SkipWithError(why.c_str());
        return;
    }
    const fs::path ogg = fs::temp_directory_path() / ("tiles-bench-" + std::to_string(::getpid()) + ".ogg");
    const bool encode = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<float> mono;
        if (!RenderSong(*midi, *plan, mono, why) || !LevelClip(mono, why)) state.SkipWithError(why.c_str());
        if (encode && !WriteOggVorbis(ogg.string(), mono, "Bench", "Bench", why)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(mono.data());
    }
    // With argument 0 nothing was written; removing a file that does not exist is not an error.
    fs::remove(ogg);
}
// 0: the synthesiser alone; 1: with the Ogg Vorbis encoding.
BENCHMARK(BM_RenderAndEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
