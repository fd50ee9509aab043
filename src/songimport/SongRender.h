#pragma once
// The whole MIDI file played by libfluidsynth with the General MIDI sound font, as one mono clip of
// the plan's length, levelled like the shipped songs, and written as Ogg Vorbis by libsndfile.
#include <atomic>
#include <string>
#include <vector>

#include "songimport/MidiReader.h"
#include "songimport/SongPlan.h"

namespace game::songimport {

// The General MIDI sound font of Debian's fluid-soundfont-gm ($TILES_SOUNDFONT overrides it).
std::string SoundFontPath();

// Mono samples at 44100 Hz, `plan.lengthSamples` long, every message at the sample its tick falls on
// (after the plan's lead). False with `error` when the synthesiser or the sound font is missing.
// `cancel`, when set, stops it (false, error "interrupted").
bool RenderSong(const MidiSong& song, const SongPlan& plan, std::vector<float>& mono, std::string& error,
                const std::atomic<bool>* cancel = nullptr);

// Peak at most -3 dBFS, loudness near -18 dBFS RMS, a short fade at the end. False when it is silent.
bool LevelClip(std::vector<float>& mono, std::string& error);

bool WriteOggVorbis(const std::string& path, const std::vector<float>& mono, const std::string& title,
                    const std::string& artist, std::string& error);

}  // namespace game::songimport
