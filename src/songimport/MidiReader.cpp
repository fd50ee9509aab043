#include "songimport/MidiReader.h"

#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace game::songimport {
namespace {

// libsmf reports damaged files through glib's log on standard error; the importer gives the player its
// own line instead, so those messages are kept out of the terminal while a file is read.
// A file libsmf had to complain about is damaged, even when it loaded part of it.
void QuietGlib(const gchar*, GLogLevelFlags level, const gchar*, gpointer complained) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR)) *static_cast<bool*>(complained) = true;
}

struct SmfDeleter {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

std::string TextOf(smf_event_t* event) {
    char* text = smf_event_extract_text(event);
    if (text == nullptr) return {};
    std::string out(text);
    free(text);
    return out;
}

// libsmf trusts the lengths the chunks declare and reads past the end of a file cut short, so the
// chunk framing is checked first: a header of at least 6 bytes, then whole chunks to the end, at least
// as many track chunks as the header promises.
bool ChunksFit(const std::string& bytes) {
    auto u32 = [&](size_t at) {
        return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) | (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
               (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
    };
    if (bytes.size() < 14 || u32(4) < 6) return false;
    const unsigned promised = (static_cast<unsigned>(static_cast<uint8_t>(bytes[10])) << 8) | static_cast<uint8_t>(bytes[11]);
    unsigned tracks = 0;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const uint64_t length = u32(at + 4);
        if (at + 8 + length > bytes.size()) return false;
        if (bytes.compare(at, 4, "MTrk") == 0) ++tracks;
        at += 8 + length;
    }
    return tracks >= promised;
}

}  // namespace

int MidiSong::BarAt(int64_t tick) const {
    int bar = 1;
    int64_t at = 0;
    for (size_t i = 0; i < meters.size(); ++i) {
        const MidiMeter& m = meters[i];
        const int64_t barTicks = std::max<int64_t>(1, static_cast<int64_t>(ppqn) * 4 * m.numerator / std::max(1, m.denominator));
        const int64_t until = i + 1 < meters.size() ? meters[i + 1].tick : INT64_MAX;
        if (tick < until) return bar + static_cast<int>((tick - at) / barTicks);
        // A meter change inside a bar starts a new bar there.
        bar += static_cast<int>((until - at + barTicks - 1) / barTicks);
        at = until;
    }
    return bar;
}

std::optional<MidiSong> ReadMidi(const std::string& bytes, std::string& error) {
    if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) {
        error = "it is not a MIDI file";
        return std::nullopt;
    }
    if (!ChunksFit(bytes)) {
        error = "it is not a MIDI file that can be read (damaged or cut short)";
        return std::nullopt;
    }
    bool complained = false;
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    const guint handler = g_log_set_handler("libsmf", levels, QuietGlib, &complained);
    std::unique_ptr<smf_t, SmfDeleter> smf(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    g_log_remove_handler("libsmf", handler);
    if (!smf || complained || smf->number_of_tracks != smf->expected_number_of_tracks) {
        error = "it is not a MIDI file that can be read (damaged or cut short)";
        return std::nullopt;
    }
    if (smf->ppqn <= 0 || smf->frames_per_second != 0) {
        error = "its time is counted in film frames, not in beats";
        return std::nullopt;
    }

    MidiSong song;
    song.ppqn = smf->ppqn;
    for (int number = 1;; ++number) {
        smf_tempo_t* t = smf_get_tempo_by_number(smf.get(), number - 1);
        if (t == nullptr) break;
        if (song.tempos.empty() || song.tempos.back().microsPerQuarter != t->microseconds_per_quarter_note) {
            song.tempos.push_back({t->time_pulses, t->microseconds_per_quarter_note});
        }
        if (t->numerator > 0 && t->denominator > 0 &&
            (song.meters.empty() || song.meters.back().numerator != t->numerator ||
             song.meters.back().denominator != t->denominator)) {
            song.meters.push_back({t->time_pulses, t->numerator, t->denominator});
        }
    }
    // Without a tempo or meter at the start, MIDI's defaults hold until the first one.
    if (song.tempos.empty() || song.tempos.front().tick != 0) song.tempos.insert(song.tempos.begin(), MidiTempo{});
    if (song.meters.empty() || song.meters.front().tick != 0) song.meters.insert(song.meters.begin(), MidiMeter{});

    for (int number = 1; number <= smf->number_of_tracks; ++number) {
        smf_track_t* track = smf_get_track_by_number(smf.get(), number);
        if (track == nullptr) continue;
        MidiTrack out;
        out.number = number;
        // Notes still sounding, by channel and pitch; a repeated key closes its earliest note first.
        std::map<std::pair<int, int>, std::vector<size_t>> open;
        for (int k = 1; k <= track->number_of_events; ++k) {
            smf_event_t* e = smf_track_get_event_by_number(track, k);
            if (e == nullptr || e->midi_buffer_length < 1) continue;
            const int64_t tick = e->time_pulses;
            song.endTick = std::max(song.endTick, tick);
            const uint8_t status = e->midi_buffer[0];
            if (smf_event_is_metadata(e)) {
                if (e->midi_buffer_length >= 2 && e->midi_buffer[1] == 0x03 && out.name.empty()) out.name = TextOf(e);
                continue;
            }
            if (status < 0x80 || status >= 0xF0) continue;  // sysex and system messages do not sound
            MidiMessage m;
            m.tick = tick;
            m.track = number;
            for (int b = 0; b < std::min(3, e->midi_buffer_length); ++b) m.bytes[b] = e->midi_buffer[b];
            song.messages.push_back(m);
            const int kind = status & 0xF0, channel = status & 0x0F;
            if (e->midi_buffer_length < 3 || (kind != 0x90 && kind != 0x80)) continue;
            const int pitch = e->midi_buffer[1] & 0x7F, velocity = e->midi_buffer[2] & 0x7F;
            auto key = std::make_pair(channel, pitch);
            if (kind == 0x90 && velocity > 0) {
                open[key].push_back(out.notes.size());
                out.notes.push_back({number, channel, pitch, tick, -1});
            } else if (auto it = open.find(key); it != open.end() && !it->second.empty()) {
                out.notes[it->second.front()].endTick = tick;
                it->second.erase(it->second.begin());
            }
        }
        for (MidiNote& n : out.notes) {
            if (n.endTick < 0) n.endTick = song.endTick;  // never released: sounds to the end
        }
        std::stable_sort(out.notes.begin(), out.notes.end(), [](const MidiNote& a, const MidiNote& b) {
            return a.startTick != b.startTick ? a.startTick < b.startTick : a.pitch < b.pitch;
        });
        out.percussion = !out.notes.empty() &&
                         std::all_of(out.notes.begin(), out.notes.end(), [](const MidiNote& n) { return n.channel == 9; });
        if (number == 1) song.title = out.name;
        song.tracks.push_back(std::move(out));
    }
    std::stable_sort(song.messages.begin(), song.messages.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.tick < b.tick; });
    return song;
}

}  // namespace game::songimport
