/*
 * Turns command-line words into a chart and prints it as JSON. The arguments are checked first,
 * then the timing file is loaded, the loader generates the chart from a seeded random source, and
 * the writer walks phases, nodes and blocks in order. Log lines are captured throughout, so a
 * failed load can explain itself on the error stream while the output stream carries nothing but
 * the document. The exit code is 2 for bad arguments, 1 when no chart results and 0 otherwise.
 */
#include "battle/ChartCommand.h"

#include <charconv>
#include <cmath>
#include <random>
#include <system_error>

#include "battle/EventTrackConfigLoader.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingLoader.h"
#include "engine/core/Log.h"

namespace game {
namespace {

constexpr const char* USAGE = "usage: tiles chart TIMING.json --track ID --base-beat B [--seed S]";

// The whole text must be a number, so "4x" is refused, and so are "inf" and "nan", which
// from_chars itself would accept. Range is not checked: a base beat of 0 passes here and is
// refused by the loader, which ends in exit code 1 instead of 2.
bool ParseFloat(const std::string& text, float& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// from_chars takes no minus sign for an unsigned type and reports overflow, so both "-1" and
// "4294967296" fail.
bool ParseSeed(const std::string& text, uint32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Writes a JSON string literal.
void WriteString(std::ostream& out, const std::string& text) {
    out << '"';
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative and do not
    // fall into the control-character branch; they pass through unchanged.
    for (unsigned char ch : text) {
        switch (ch) {
            case '"': out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;
            default:
                if (ch < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out << "\\u00" << hex[ch >> 4] << hex[ch & 15];
                } else {
                    out << static_cast<char>(ch);
                }
        }
    }
    out << '"';
}

// Forwards the warning and error lines of a load to the command's error stream.
void ForwardLog(const engine::LogCapture& capture, std::ostream& err) {
    for (const auto& entry : capture.Entries()) {
        if (entry.level != engine::LogLevel::Info) err << entry.text << '\n';
    }
}

}  // namespace

std::string ShortestFloatText(float value) {
    if (!std::isfinite(value)) return "null";  // JSON has no NaN; the loader never lets one through
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc()) return "null";
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, ptr);
}

// Phase and node pointers are followed unchecked, so the chart must hold no null entries. Node and
// block positions are written as stored, relative to their phase's start and not to the song.
void WriteChartJson(const VexaBattleData& chart, std::ostream& out) {
    out << "{\"beatUnit\": " << chart.beatUnit << ", \"strichBeat\": " << chart.strichBeat
        << ", \"sampleRate\": " << chart.sampleRate << ", \"samplePerBeat\": " << ShortestFloatText(chart.samplePerBeat)
        << ",\n \"phases\": [";
    for (size_t p = 0; p < chart.phases.size(); ++p) {
        const VexaScorePhaseData& phase = *chart.phases[p];
        out << (p ? ",\n  " : "\n  ") << "{\"index\": " << phase.index << ", \"bpm\": " << ShortestFloatText(phase.bpm)
            << ", \"baseBeat\": " << ShortestFloatText(phase.baseBeat) << ", \"start\": " << ShortestFloatText(phase.start)
            << ",\n   \"nodes\": [";
        for (size_t n = 0; n < phase.nodes.size(); ++n) {
            const VexaPlayNodeData& node = *phase.nodes[n];
            // A node without blocks has no first or last block to take times from, so its start
            // and end are written as null.
            const bool hasBlocks = !node.blocks.empty();
            // The separator goes before an item, not after it, so the last one leaves no trailing
            // comma.
            out << (n ? ",\n    " : "\n    ") << "{\"indexInPhase\": " << node.indexInPhase << ", \"type\": ";
            WriteString(out, PlayNodeTypeName(node.type));
            out << ", \"start\": " << (hasBlocks ? ShortestFloatText(node.Start()) : "null")
                << ", \"end\": " << (hasBlocks ? ShortestFloatText(node.End()) : "null") << ", \"blocks\": [";
            for (size_t b = 0; b < node.blocks.size(); ++b) {
                const VexaBlockData& block = node.blocks[b];
                out << (b ? ", " : "") << "{\"trackId\": " << block.trackId << ", \"start\": " << ShortestFloatText(block.start)
                    << ", \"length\": " << ShortestFloatText(block.length) << "}";
            }
            out << "]}";
        }
        // An empty list closes on the line that opened it.
        out << (phase.nodes.empty() ? "]}" : "\n   ]}");
    }
    out << (chart.phases.empty() ? "]}\n" : "\n ]}\n");
}

// Options and the file name may come in any order, and a repeated option keeps its last value.
// Nothing is loaded until the words have all been accepted.
int RunChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::string trackId;
    bool haveTrack = false;
    bool haveBaseBeat = false;
    bool haveSeed = false;
    float baseBeat = 0.0f;
    uint32_t seed = 0;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool hasValue = i + 1 < args.size();
        if (word == "--track") {
            if (!hasValue) { err << "tiles chart: --track needs an id\n" << USAGE << '\n'; return 2; }
            trackId = args[++i];
            haveTrack = true;
        } else if (word == "--base-beat") {
            // The hasValue test must come first; it keeps args[i + 1] inside the list.
            if (!hasValue || !ParseFloat(args[i + 1], baseBeat)) {
                err << "tiles chart: --base-beat needs a number\n" << USAGE << '\n';
                return 2;
            }
            ++i;
            haveBaseBeat = true;
        } else if (word == "--seed") {
            if (!hasValue || !ParseSeed(args[i + 1], seed)) {
                err << "tiles chart: --seed needs a whole number from 0 to 4294967295\n" << USAGE << '\n';
                return 2;
            }
            ++i;
            haveSeed = true;
        } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            err << "tiles chart: unknown option " << word << '\n' << USAGE << '\n';
            return 2;
        } else if (file.empty()) {
            file = word;
        } else {
            err << "tiles chart: more than one timing file given\n" << USAGE << '\n';
            return 2;
        }
    }
    if (file.empty() || !haveTrack || !haveBaseBeat) {
        err << USAGE << '\n';
        return 2;
    }
    // A separate flag is needed because 0 is a valid seed.
    if (!haveSeed) seed = std::random_device{}();

    // Must exist before the load starts, or the load's error lines would be missing from what
    // ForwardLog prints.
    engine::LogCapture capture;
    auto timing = MusicTimingLoader::LoadFile(file);
    if (!timing) {
        ForwardLog(capture, err);
        return 1;
    }
    SeededBattleRandom random(seed);
    std::shared_ptr<VexaBattleData> chart;
    try {
        EventTrackConfigLoader loader(timing, trackId, baseBeat, random);
        loader.Load();
        chart = loader.GetBattleData();
        loader.Dispose();
    } catch (const std::exception& e) {
        // Logged, not printed, so an exception takes the same way out as a refusal: chart stays
        // null when generation throws, and the captured text is forwarded below.
        engine::Log::Error(e.what());
    }
    if (!chart) {
        ForwardLog(capture, err);
        return 1;
    }
    // An unknown track is not a failure: the loader gives a chart with an empty phase, so the note
    // goes to err and the JSON is still printed with exit code 0.
    if (!timing->GetTrackByID(trackId)) {
        err << "tiles chart: \"" << file << "\" has no track \"" << trackId << "\"; the chart holds no tiles\n";
    }
    WriteChartJson(*chart, out);
    return 0;
}

}  // namespace game
