#pragma once
// What a MIDI file gives as a song before anything is rendered: the melody track, the refusals, the
// timing file's events (one per melody onset, in samples at 44100 Hz, after a lead event at sample 0),
// the clip's length and the base beat.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "songimport/MidiReader.h"

namespace game::songimport {

constexpr int SAMPLE_RATE = 44100;
constexpr double MIN_MELODY_SECONDS = 20.0, MAX_MELODY_SECONDS = 600.0;

// An exact ratio of beats (the base beat candidates, gaps between notes).
struct Ratio {
    int64_t num = 1, den = 1;
    static Ratio Of(int64_t n, int64_t d);
    double Value() const { return static_cast<double>(num) / static_cast<double>(den); }
    bool operator==(const Ratio& o) const { return num == o.num && den == o.den; }
    bool operator<(const Ratio& o) const;
};

// How the song table writes a base beat ("1", "0.5", "0.333333").
std::string BaseBeatText(Ratio value);

// The chart the game will build from these events, without lanes: enough to choose a base beat.
struct ChartPreview {
    int singles = 0, doubles = 0, longs = 0;
    int dropped = 0;  // events closer than 51 samples to the next
    int moved = 0;    // tiles pushed off their note by the tile before
    int firstMovedEvent = -1;
};
ChartPreview PreviewChart(const std::vector<int64_t>& events, int64_t lengthSamples, float samplesPerBeat, float baseBeat);

struct SongPlan {
    int melodyTrack = 0;
    std::string melodyTrackName;
    int melodyNotes = 0;
    int lowestPitch = 0, highestPitch = 0;
    bool trackChosen = false;  // picked by the importer rather than named by --track

    int64_t leadSamples = 0;  // silence put before the music so the first note has a lead-in
    int64_t lengthSamples = 0;
    int microsPerQuarter = 500000;
    double bpm = 120.0;
    double samplesPerBeat = 22050.0;
    int beatsPerMeasure = 4;
    std::vector<int64_t> events;  // the lead event at 0, then one per melody onset
    double melodySeconds = 0.0;

    Ratio baseBeat;
    std::string baseBeatText;
    bool baseBeatClean = true;  // false when no base beat keeps every tile on its note
    ChartPreview chart;

    // Sample (at 44100 Hz, lead included) at which a tick sounds: the first whole sample at or after
    // its exact time on the file's tempo map.
    int64_t TickToSample(int64_t tick) const;

    std::vector<MidiTempo> tempos;
    int ppqn = 480;
};

// The song a MIDI file makes, or nothing with `refusal` set to the reason and the bar.
std::optional<SongPlan> PlanSong(const MidiSong& song, std::optional<int> track, std::string& refusal);

// The track the importer takes as the melody: the one with the most notes in the top quarter of the
// file's pitches (the highest register), drums only when nothing else plays; 0 when there are no notes.
int ChooseMelodyTrack(const MidiSong& song);

}  // namespace game::songimport
