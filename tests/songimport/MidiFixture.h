#pragma once
// Small MIDI files written by the tests themselves through libsmf: a tempo, a meter, tracks of notes.
#include <smf.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace songimporttest {

struct Note {
    int64_t tick;
    int64_t length;
    int pitch;
    int channel = 0;
};

struct Track {
    std::string name;
    std::vector<Note> notes;
    int program = 0;
};

struct Tempo {
    int64_t tick;
    int microsPerQuarter;
};

struct MidiSketch {
    int ppqn = 480;
    std::string title;  // the conductor track's name
    std::vector<Tempo> tempos{{0, 500000}};  // 120 BPM
    int numerator = 4, denominator = 4;
    std::vector<Track> tracks;
};

// `count` notes of `length` ticks every `step` ticks from `start`, cycling through `pitches`.
inline std::vector<Note> Run(int64_t start, int count, int64_t step, int64_t length, std::vector<int> pitches, int channel = 0) {
    std::vector<Note> out;
    for (int k = 0; k < count; ++k) out.push_back({start + k * step, length, pitches[static_cast<size_t>(k) % pitches.size()], channel});
    return out;
}

inline bool WriteMidi(const std::filesystem::path& path, const MidiSketch& sketch) {
    smf_t* smf = smf_new();
    if (!smf || smf_set_ppqn(smf, sketch.ppqn) != 0) return false;
    // A conductor track with the tempo map and meter, then one track per voice, as notation programs write.
    smf_track_t* conductor = smf_track_new();
    smf_add_track(smf, conductor);
    if (!sketch.title.empty()) smf_track_add_event_pulses(conductor, smf_event_new_textual(0x03, sketch.title.c_str()), 0);
    {
        unsigned char meter[] = {0xFF, 0x58, 0x04, static_cast<unsigned char>(sketch.numerator), 0, 24, 8};
        int d = sketch.denominator, log2 = 0;
        while (d > 1) d >>= 1, ++log2;
        meter[4] = static_cast<unsigned char>(log2);
        smf_track_add_event_pulses(conductor, smf_event_new_from_pointer(meter, sizeof meter), 0);
    }
    for (const Tempo& t : sketch.tempos) {
        unsigned char tempo[] = {0xFF, 0x51, 0x03, static_cast<unsigned char>(t.microsPerQuarter >> 16),
                                 static_cast<unsigned char>(t.microsPerQuarter >> 8), static_cast<unsigned char>(t.microsPerQuarter)};
        smf_track_add_event_pulses(conductor, smf_event_new_from_pointer(tempo, sizeof tempo), static_cast<int>(t.tick));
    }
    for (const Track& tr : sketch.tracks) {
        smf_track_t* track = smf_track_new();
        smf_add_track(smf, track);
        if (!tr.name.empty()) smf_track_add_event_pulses(track, smf_event_new_textual(0x03, tr.name.c_str()), 0);
        struct Ev {
            int64_t tick;
            int order;  // note-offs before note-ons at one tick
            int status, a, b;
        };
        std::vector<Ev> evs;
        const int ch = tr.notes.empty() ? 0 : tr.notes.front().channel;
        evs.push_back({0, -1, 0xC0 | ch, tr.program, -1});
        for (const Note& n : tr.notes) {
            evs.push_back({n.tick, 1, 0x90 | n.channel, n.pitch, 90});
            evs.push_back({n.tick + n.length, 0, 0x80 | n.channel, n.pitch, 0});
        }
        std::stable_sort(evs.begin(), evs.end(), [](const Ev& x, const Ev& y) { return x.tick != y.tick ? x.tick < y.tick : x.order < y.order; });
        for (const Ev& e : evs) {
            smf_event_t* ev = e.b < 0 ? smf_event_new_from_bytes(e.status, e.a, -1) : smf_event_new_from_bytes(e.status, e.a, e.b);
            smf_track_add_event_pulses(track, ev, static_cast<int>(e.tick));
        }
    }
    const bool ok = smf_save(smf, path.string().c_str()) == 0;
    smf_delete(smf);
    return ok;
}

// The usual test song: a melody of quarter notes high up and a busier bass of eighths below, 2 beats of
// rest first; `bars` bars of 4/4 at 120 BPM (2 s a bar).
inline MidiSketch TwoTrackSong(int bars) {
    MidiSketch sketch;
    const int q = sketch.ppqn;
    sketch.tracks.push_back({"Bass", Run(2 * q, bars * 8, q / 2, q / 2 - 10, {36, 43, 40, 43}, 1), 32});
    sketch.tracks.push_back({"Tune", Run(2 * q, bars * 4, q, q - 20, {72, 74, 76, 77, 79, 77, 76, 74}), 0});
    return sketch;
}

}  // namespace songimporttest
