/*
 * Turns timing JSON into a MusicTimingData, checking each field before it is used. LoadFile reads
 * the bytes and hands them to LoadText, which walks the rate and length, then the tempo sections,
 * then the tracks, through a Reader that records the first fault. Each fault ends in Refuse, which
 * logs it, copies it to the caller's error string if there is one, and returns null. The data
 * object is built only after the last check, and CheckClip later compares it with the decoded
 * clip.
 */
#include "battle/MusicTimingLoader.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {
namespace {

using nlohmann::json;

// Carries the first fault found while reading; every check below stops at the first one.
class Reader {
public:
    // Keeps a reference to the name, not a copy, so the string must outlive the reader.
    explicit Reader(const std::string& source) : source_(source) {}

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

    void Fail(const std::string& field, const std::string& what) {
        // A fault already recorded is kept, so the message names the first cause and not a later
        // consequence of it.
        if (!Failed()) error_ = "Timing file \"" + source_ + "\": field \"" + field + "\" " + what;
    }
    void FailFile(const std::string& what) {
        if (!Failed()) error_ = "Timing file \"" + source_ + "\": " + what;
    }

    // Must be called on a JSON object. field is the full path shown in the error, such as
    // tempoSections[0].bpm, while key is the bare name looked up. A key holding JSON null counts
    // as present and is left to the type checks.
    const json* Member(const json& object, const char* key, const std::string& field) {
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(field, "is missing");
            return nullptr;
        }
        return &*it;
    }

    // A whole number in [minimum, maximum]; an integral float such as 44100.0 is accepted too.
    std::optional<int64_t> Integer(const json& object, const char* key, const std::string& field, int64_t minimum,
                                   int64_t maximum = std::numeric_limits<int32_t>::max()) {
        const json* value = Member(object, key, field);
        if (!value) return std::nullopt;
        int64_t result = 0;
        if (value->is_number_integer()) {
            // Compared while still unsigned: a value above the int64 range would turn negative in
            // the conversion below and be reported as too small.
            if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(maximum)) {
                Fail(field, "must be at most " + std::to_string(maximum));
                return std::nullopt;
            }
            result = value->get<int64_t>();
        } else if (value->is_number_float()) {
            const double d = value->get<double>();
            // Doubles up to 9.0e15 hold whole numbers exactly and fit an int64, so the cast loses
            // nothing. 44100.0 passes and gives 44100, while 44100.5 is refused.
            if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) {
                Fail(field, "must be a whole number");
                return std::nullopt;
            }
            result = static_cast<int64_t>(d);
        } else {
            Fail(field, "must be a whole number");
            return std::nullopt;
        }
        // Both kinds of number meet the same limits here, so a float can't slip past the bounds
        // that integers must keep.
        if (result < minimum) {
            Fail(field, minimum == 0 ? "must not be negative" : "must be at least " + std::to_string(minimum));
            return std::nullopt;
        }
        if (result > maximum) {
            Fail(field, "must be at most " + std::to_string(maximum));
            return std::nullopt;
        }
        return result;
    }

    std::optional<double> Positive(const json& object, const char* key, const std::string& field) {
        const json* value = Member(object, key, field);
        if (!value) return std::nullopt;
        if (!value->is_number()) {
            Fail(field, "must be a number");
            return std::nullopt;
        }
        const double d = value->get<double>();
        // Zero is refused along with negatives, which lets LoadText divide by samplesPerBeat
        // without a further check.
        if (!std::isfinite(d) || d <= 0.0) {
            Fail(field, "must be greater than 0");
            return std::nullopt;
        }
        return d;
    }

private:
    const std::string& source_;
    std::string error_;
};

std::string Number(double value) {
    std::ostringstream out;
    // Ten significant digits keep a bpm that is only slightly off from printing the same as the
    // expected one; the stream's default of six could hide the difference.
    out.precision(10);
    out << value;
    return out.str();
}

// error is optional and is written only on refusal, so after a successful load it still holds
// whatever the caller had in it.
std::shared_ptr<MusicTimingData> Refuse(const std::string& message, std::string* error) {
    engine::Log::Error(message);
    if (error) *error = message;
    return nullptr;
}

}  // namespace

// The path also serves as the source name in messages and in the finished data. Binary mode passes
// the bytes to the parser without newline translation.
std::shared_ptr<MusicTimingData> MusicTimingLoader::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse("Timing file \"" + path + "\": cannot be opened", error);
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path, error);
}

std::shared_ptr<MusicTimingData> MusicTimingLoader::LoadText(std::string_view text, const std::string& sourceName,
                                                             std::string* error) {
    Reader reader(sourceName);
    // With exceptions off, a syntax error comes back as a discarded value, so bad JSON takes the
    // same refusal path as a bad field.
    json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        reader.FailFile("is not valid JSON");
        return Refuse(reader.Error(), error);
    }
    if (!root.is_object()) {
        reader.FailFile("must hold a JSON object");
        return Refuse(reader.Error(), error);
    }

    const auto sampleRate = reader.Integer(root, "sampleRate", "sampleRate", 1);
    if (!sampleRate) return Refuse(reader.Error(), error);
    // The length is held to the default int32 maximum too, although it is stored as 64 bits.
    const auto lengthSamples = reader.Integer(root, "lengthSamples", "lengthSamples", 1);
    if (!lengthSamples) return Refuse(reader.Error(), error);

    const json* sectionsJson = reader.Member(root, "tempoSections", "tempoSections");
    if (!sectionsJson) return Refuse(reader.Error(), error);
    if (!sectionsJson->is_array()) {
        reader.Fail("tempoSections", "must be an array");
        return Refuse(reader.Error(), error);
    }
    // At least one section is required, so a loaded song has a tempo at index 0.
    if (sectionsJson->empty()) {
        reader.Fail("tempoSections", "must hold at least one tempo section");
        return Refuse(reader.Error(), error);
    }
    std::vector<MusicTempoSection> sections;
    sections.reserve(sectionsJson->size());
    for (size_t i = 0; i < sectionsJson->size(); ++i) {
        const std::string prefix = "tempoSections[" + std::to_string(i) + "]";
        const json& item = (*sectionsJson)[i];
        if (!item.is_object()) {
            reader.Fail(prefix, "must be an object");
            return Refuse(reader.Error(), error);
        }
        MusicTempoSection section;
        const auto start = reader.Integer(item, "startSample", prefix + ".startSample", 0);
        if (!start) return Refuse(reader.Error(), error);
        const auto bpm = reader.Positive(item, "bpm", prefix + ".bpm");
        if (!bpm) return Refuse(reader.Error(), error);
        const auto samplesPerBeat = reader.Positive(item, "samplesPerBeat", prefix + ".samplesPerBeat");
        if (!samplesPerBeat) return Refuse(reader.Error(), error);
        const auto beatsPerMeasure = reader.Integer(item, "beatsPerMeasure", prefix + ".beatsPerMeasure", 1);
        if (!beatsPerMeasure) return Refuse(reader.Error(), error);
        // The narrowing casts lose nothing, because Integer has already limited both values to the
        // int32 range.
        section.startSample = static_cast<int32_t>(*start);
        section.bpm = *bpm;
        section.samplesPerBeat = *samplesPerBeat;
        section.beatsPerMeasure = static_cast<int32_t>(*beatsPerMeasure);
        // bpm and samplesPerBeat state the same tempo twice and must agree. At 44100 Hz and 22050
        // samples per beat 120 is expected, with a tolerance of 0.012: 119.99 passes and 119.98 is
        // refused.
        const double expected = section.GetBeatsPerMinute(static_cast<int32_t>(*sampleRate));
        if (std::fabs(section.bpm - expected) > BPM_TOLERANCE * expected) {
            reader.Fail(prefix + ".bpm", "is " + Number(section.bpm) + " but 60 × sampleRate / samplesPerBeat is " +
                                             Number(expected));
            return Refuse(reader.Error(), error);
        }
        sections.push_back(section);
    }

    const json* tracksJson = reader.Member(root, "tracks", "tracks");
    if (!tracksJson) return Refuse(reader.Error(), error);
    if (!tracksJson->is_object()) {
        reader.Fail("tracks", "must be an object of event lists");
        return Refuse(reader.Error(), error);
    }
    std::vector<MusicTimingTrack> tracks;
    tracks.reserve(tracksJson->size());
    // The key of each entry becomes the track's id. An empty tracks object or an empty event list
    // is accepted, so callers must be ready for a missing track or one without events.
    for (const auto& [id, eventsJson] : tracksJson->items()) {
        const std::string prefix = "tracks." + id;
        if (!eventsJson.is_array()) {
            reader.Fail(prefix, "must be an array of events");
            return Refuse(reader.Error(), error);
        }
        std::vector<MusicTimingEvent> events;
        events.reserve(eventsJson.size());
        for (size_t i = 0; i < eventsJson.size(); ++i) {
            const std::string field = prefix + "[" + std::to_string(i) + "]";
            const json& item = eventsJson[i];
            if (!item.is_object()) {
                reader.Fail(field, "must be an object");
                return Refuse(reader.Error(), error);
            }
            const auto start = reader.Integer(item, "startSample", field + ".startSample", 0);
            if (!start) return Refuse(reader.Error(), error);
            events.push_back(MusicTimingEvent{static_cast<int32_t>(*start)});
        }
        tracks.emplace_back(id, std::move(events));
    }

    // Sections and events may stand in any order in the file, since the constructors sort them.
    // The source name travels along so that CheckClip can still name the file.
    return std::make_shared<MusicTimingData>(sourceName, static_cast<int32_t>(*sampleRate), *lengthSamples,
                                             std::move(sections), std::move(tracks));
}

bool MusicTimingLoader::CheckClip(const MusicTimingData& data, int32_t clipSampleRate, int64_t clipLengthSamples,
                                  std::string* error) {
    std::string message;
    const std::string file = "Timing file \"" + data.GetSourceName() + "\": ";
    // The rate is compared first, and a length mismatch is reported only when the rates agree,
    // because sample counts at different rates don't measure the same time. Both comparisons are
    // exact: a clip one sample longer than the file says is refused.
    if (clipSampleRate != data.GetSampleRate()) {
        message = file + "field \"sampleRate\" is " + std::to_string(data.GetSampleRate()) +
                  " but the audio clip plays at " + std::to_string(clipSampleRate);
    } else if (clipLengthSamples != data.GetTotalSampleTime()) {
        message = file + "field \"lengthSamples\" is " + std::to_string(data.GetTotalSampleTime()) +
                  " but the audio clip holds " + std::to_string(clipLengthSamples) + " samples";
    }
    if (message.empty()) return true;
    engine::Log::Error(message);
    if (error) *error = message;
    return false;
}

}  // namespace game
