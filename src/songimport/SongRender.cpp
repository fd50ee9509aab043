/*
 * Turns a MIDI song and its plan into an Ogg Vorbis file through three functions that pass along
 * one vector of mono samples. RenderSong sizes the vector and fills it, alternating between
 * rendering up to a message's sample and sending that message; LevelClip then scales and fades it
 * in place, and WriteOggVorbis encodes it in blocks. They do not call each other, so the caller
 * runs them in that order and stops when one returns false with its reason in error.
 */
#include "songimport/SongRender.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace game::songimport {
namespace {

// A linear amplitude: 20 * log10(0.708) is about -3 dBFS.
constexpr float PEAK_CEILING = 0.708f;
constexpr double RMS_TARGET_DBFS = -18.0;
constexpr double FADE_SECONDS = 0.3;

// Owns both FluidSynth handles, so every early return in RenderSong frees whatever exists by then.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth() {
        // The synth goes first because it still refers to the settings it was built from.
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

void Send(fluid_synth_t* synth, const MidiMessage& m) {
    // The low half of the status byte is the channel; masking the data bytes keeps them within 0
    // to 127.
    const int channel = m.bytes[0] & 0x0F, a = m.bytes[1] & 0x7F, b = m.bytes[2] & 0x7F;
    switch (m.bytes[0] & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, a); break;
        // By MIDI convention a note-on with velocity 0 releases the key.
        case 0x90: b == 0 ? fluid_synth_noteoff(synth, channel, a) : fluid_synth_noteon(synth, channel, a, b); break;
        case 0xA0: fluid_synth_key_pressure(synth, channel, a, b); break;
        case 0xB0: fluid_synth_cc(synth, channel, a, b); break;
        case 0xC0: fluid_synth_program_change(synth, channel, a); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, a); break;
        // The low seven bits come first: a = 0 and b = 64 give 8192, the centre position.
        case 0xE0: fluid_synth_pitch_bend(synth, channel, a | (b << 7)); break;
        default: break;
    }
}

}  // namespace

std::string SoundFontPath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("TILES_SOUNDFONT"); env && *env) return env;
    return "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

bool RenderSong(const MidiSong& song, const SongPlan& plan, std::vector<float>& mono, std::string& error,
                const std::atomic<bool>* cancel) {
    const std::string font = SoundFontPath();
    std::error_code ec;
    // With an error code, a failed lookup gives false instead of throwing, so it also ends in this
    // message.
    if (!std::filesystem::exists(font, ec)) {
        error = "the sound font " + font + " is missing (Debian package fluid-soundfont-gm)";
        return false;
    }
    // The synthesiser's own chatter (missing instruments, voice limits) is not the player's business.
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    Synth s;
    s.settings = new_fluid_settings();
    if (!s.settings) {
        error = "the synthesiser could not start";
        return false;
    }
    // Settings come before new_fluid_synth, which reads them on creation. The rate must equal the
    // one TickToSample uses, or notes drift from the plan's events.
    fluid_settings_setnum(s.settings, "synth.sample-rate", SAMPLE_RATE);
    fluid_settings_setnum(s.settings, "synth.gain", 0.5);
    fluid_settings_setint(s.settings, "synth.polyphony", 256);
    fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth || fluid_synth_sfload(s.synth, font.c_str(), 1) == FLUID_FAILED) {
        error = "the synthesiser could not load the sound font " + font;
        return false;
    }

    mono.assign(static_cast<size_t>(plan.lengthSamples), 0.0f);
    std::vector<float> left(4096), right(4096);
    int64_t at = 0;
    // Renders up to (not including) sample `until`, so the next message starts there.
    auto renderTo = [&](int64_t until) {
        until = std::min(until, plan.lengthSamples);
        // A target at or before `at` renders nothing, so messages on the same sample go out back
        // to back. A stretch of 10000 samples is rendered as 4096, 4096 and 1808.
        while (at < until) {
            const int n = static_cast<int>(std::min<int64_t>(until - at, static_cast<int64_t>(left.size())));
            fluid_synth_write_float(s.synth, n, left.data(), 0, 1, right.data(), 0, 1);
            // Averaging keeps the mono sample within the louder channel's level, where a plain sum
            // could double it.
            for (int k = 0; k < n; ++k) mono[static_cast<size_t>(at + k)] = 0.5f * (left[k] + right[k]);
            at += n;
        }
    };
    // Messages must be in tick order, since rendering never goes back: an earlier tick would sound
    // late.
    for (const MidiMessage& m : song.messages) {
        if (cancel && cancel->load()) {
            error = "interrupted";
            return false;
        }
        renderTo(plan.TickToSample(m.tick));
        Send(s.synth, m);
    }
    // The rest of the clip lets the last notes ring out.
    renderTo(plan.lengthSamples);
    return true;
}

bool LevelClip(std::vector<float>& mono, std::string& error) {
    float peak = 0.0f;
    double sum = 0.0;
    for (float x : mono) {
        peak = std::max(peak, std::abs(x));
        sum += static_cast<double>(x) * x;
    }
    // Silence has to stop here, before the division by the peak and the logarithm of zero below.
    if (peak <= 0.0f || mono.empty()) {
        error = "the file plays no sound";
        return false;
    }
    const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(mono.size()));
    // The smaller gain wins. With a peak of 0.9 and an RMS of -24 dBFS, loudness asks for about
    // 2.0 but the ceiling allows 0.787, so 0.787 is used.
    const float gain = static_cast<float>(std::min(static_cast<double>(PEAK_CEILING / peak), std::pow(10.0, (RMS_TARGET_DBFS - rmsDb) / 20.0)));
    for (float& x : mono) x *= gain;
    const size_t fade = std::min(mono.size(), static_cast<size_t>(FADE_SECONDS * SAMPLE_RATE));
    // The factor falls from 1 to 1/fade; a clip shorter than the fade is faded over its whole
    // length.
    for (size_t k = 0; k < fade; ++k) mono[mono.size() - fade + k] *= static_cast<float>(fade - k) / static_cast<float>(fade);
    return true;
}

bool WriteOggVorbis(const std::string& path, const std::vector<float>& mono, const std::string& title,
                    const std::string& artist, std::string& error) {
    SF_INFO info{};
    info.samplerate = SAMPLE_RATE;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle to ask, so null fetches the error of the failed open.
        error = std::string("the clip could not be written: ") + sf_strerror(nullptr);
        return false;
    }
    double quality = 0.3;  // about the shipped songs' quality 3
    // Quality and tags must be set before the first samples, because the Vorbis headers are
    // written with them.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
    if (!artist.empty()) sf_set_string(file, SF_STR_ARTIST, artist.c_str());
    // In blocks: the Vorbis encoder under libsndfile takes one analysis buffer per write and fails on
    // a whole song at once.
    sf_count_t written = 0;
    const sf_count_t total = static_cast<sf_count_t>(mono.size());
    while (written < total) {
        const sf_count_t n = std::min<sf_count_t>(4096, total - written);
        const sf_count_t done = sf_writef_float(file, mono.data() + written, n);
        // A short write leaves `written` below the total, which the check after closing turns into
        // the error.
        if (done != n) break;
        written += n;
    }
    // Closing flushes the encoder, so it can fail even when every block was accepted.
    const int closed = sf_close(file);
    if (written != static_cast<sf_count_t>(mono.size()) || closed != 0) {
        error = "the clip could not be written (disk full?)";
        return false;
    }
    return true;
}

}  // namespace game::songimport
