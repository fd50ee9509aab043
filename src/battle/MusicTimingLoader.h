#pragma once
// Reads a song's timing file, the JSON that sits beside its audio clip:
//   {"sampleRate": 44100, "lengthSamples": N,
//    "tempoSections": [{"startSample": 0, "bpm": 120.0, "samplesPerBeat": 22050.0, "beatsPerMeasure": 4}],
//    "tracks": {"Level_name": [{"startSample": 0}, ...]}}
// Further keys are ignored. A file the battle cannot use is refused whole: one error line names the
// file and the field at fault, and the result is null, so no chart is ever built from half a file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "battle/MusicTimingData.h"

namespace game {

class MusicTimingLoader {
public:
    // Relative tolerance between a section's bpm and 60 × sampleRate / samplesPerBeat.
    static constexpr double BPM_TOLERANCE = 1e-4;

    static std::shared_ptr<MusicTimingData> LoadFile(const std::string& path, std::string* error = nullptr);
    // sourceName names the file in log lines.
    static std::shared_ptr<MusicTimingData> LoadText(std::string_view text, const std::string& sourceName,
                                                     std::string* error = nullptr);

    // Once the song's audio clip is decoded its own sample rate and length must be the file's; a
    // mismatch is logged and answered false (the charts would sit off the notes that sound).
    static bool CheckClip(const MusicTimingData& data, int32_t clipSampleRate, int64_t clipLengthSamples,
                          std::string* error = nullptr);
};

}  // namespace game
