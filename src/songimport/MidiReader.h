#pragma once
// A standard MIDI file as the importer needs it: every track's notes with their ticks, the channel
// messages to play, the tempo map and the time signatures. libsmf does the parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::songimport {

struct MidiNote {
    int track = 0;  // 1-based, as the file numbers them
    int channel = 0;
    int pitch = 0;
    int64_t startTick = 0;
    int64_t endTick = 0;
};

// A channel message (note, controller, program, bend, pressure) at its tick, for the synthesiser.
struct MidiMessage {
    int64_t tick = 0;
    int track = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

struct MidiTempo {
    int64_t tick = 0;
    int microsPerQuarter = 500000;
};

struct MidiMeter {
    int64_t tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct MidiTrack {
    int number = 0;  // 1-based
    std::string name;
    std::vector<MidiNote> notes;  // by start tick, then pitch
    bool percussion = false;      // every note on channel 10
};

struct MidiSong {
    int ppqn = 480;
    std::string title;  // the first track's name, when it has one
    std::vector<MidiTrack> tracks;
    std::vector<MidiMessage> messages;  // every channel message, by tick
    std::vector<MidiTempo> tempos;      // at least one, the first at tick 0
    std::vector<MidiMeter> meters;      // at least one, the first at tick 0
    int64_t endTick = 0;                // the last event of any track

    // Bar number (from 1) of a tick, by the time signatures in force.
    int BarAt(int64_t tick) const;
};

// Reads a MIDI file from memory. Nothing (and `error` set to a line a player understands) when it is
// not a standard MIDI file the game can time.
std::optional<MidiSong> ReadMidi(const std::string& bytes, std::string& error);

}  // namespace game::songimport
