/*
 * Runs a song import from the command line: it parses the arguments, applies the folder overrides,
 * hands one request to ImportSong and prints the outcome. The exit code is 2 for a mistake in the
 * arguments, 1 for a refused import and 0 for success or help. Nothing is applied until all the
 * arguments have been read, so a bad option leaves the paths as they were.
 */
#include "songimport/ImportCommand.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>

#include "engine/system/Paths.h"
#include "songimport/SongImporter.h"

namespace game {
namespace {

// Shared by the signal handler and the running import. The handler does no more than set this
// flag, because very little else is allowed inside one.
std::atomic<bool> g_cancel{false};
void OnSignal(int) { g_cancel = true; }

const char* const NOTE_NAMES[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// MIDI pitch 60 gives 60 % 12 = 0, "C", and 60 / 12 - 1 = 4, so "C4". The pitch must not be
// negative, or the index would fall before the table.
std::string NoteName(int pitch) { return std::string(NOTE_NAMES[pitch % 12]) + std::to_string(pitch / 12 - 1); }

std::string Duration(double seconds) {
    // Rounded before the split into minutes and seconds: 119.6 becomes 120 and prints "2:00",
    // never "1:60".
    const int s = static_cast<int>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

const char* const USAGE = "usage: tiles import FILE.mid [--track N] [--title T] [--composer C] [--data-dir DIR] [--content-dir DIR]\n";

}  // namespace

int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    songimport::ImportRequest request;
    std::optional<std::string> dataDir, contentDir;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--track" || a == "--title" || a == "--composer" || a == "--data-dir" || a == "--content-dir";
        // Checked here for every option with a value, so the ++i in the branches below cannot run
        // past the end.
        if (takesValue && i + 1 >= args.size()) {
            err << "tiles import: " << a << " needs a value\n" << USAGE;
            return 2;
        }
        if (a == "--track") {
            const std::string& v = args[++i];
            int n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole value must be a number: "3x" parses as 3 but stops before the x, and is
            // refused.
            if (ec != std::errc() || p != v.data() + v.size()) {
                err << "tiles import: --track takes a track number, not '" << v << "'\n";
                return 2;
            }
            request.track = n;
        } else if (a == "--title") {
            request.title = args[++i];
        } else if (a == "--composer") {
            request.composer = args[++i];
        } else if (a == "--data-dir") {
            dataDir = args[++i];
        } else if (a == "--content-dir") {
            contentDir = args[++i];
        } else if (a == "-h" || a == "--help") {
            out << USAGE;
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            // A leading dash always means an option, so a file with such a name has to be given as
            // "./-song.mid".
            err << "tiles import: unknown option '" << a << "'\n" << USAGE;
            return 2;
        } else if (request.file.empty()) {
            request.file = a;
        } else {
            err << "tiles import: one file at a time ('" << a << "' is a second)\n";
            return 2;
        }
    }
    if (request.file.empty()) {
        err << USAGE;
        return 2;
    }
    // The overrides must come before the two reads below, which take the data folder and the
    // shipped names from these paths.
    if (dataDir) engine::Paths::SetPersistentDataPath(*dataDir);
    if (contentDir) engine::Paths::SetContentPath(*contentDir);
    request.dataFolder = engine::Paths::persistentDataPath();
    request.takenNames = songimport::ShippedSongNames(engine::Paths::contentPath());

    // Ctrl+C stops the import between two steps; what it had written goes.
    g_cancel = false;
    request.cancel = &g_cancel;
    // The earlier handlers are put back after the import, so outside it both signals act as they
    // did before.
    auto previousInt = std::signal(SIGINT, OnSignal);
    auto previousTerm = std::signal(SIGTERM, OnSignal);
    songimport::ImportResult result = songimport::ImportSong(request);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);

    if (!result.ok) {
        err << "tiles import: refused: " << result.refusal << "\n";
        return 1;
    }
    const songimport::SongPlan& plan = result.plan;
    out << "melody: track " << plan.melodyTrack;
    if (!plan.melodyTrackName.empty()) out << " \"" << plan.melodyTrackName << "\"";
    out << " (" << plan.melodyNotes << " notes, " << NoteName(plan.lowestPitch) << " to " << NoteName(plan.highestPitch) << ")";
    out << (plan.trackChosen ? ", the track with the most notes in the highest register (--track N takes another)\n" : "\n");
    const songimport::ChartPreview& c = plan.chart;
    // Adding 0.5 before the cast rounds the tempo: 119.6 prints as 120 BPM.
    out << (result.replaced ? "replaced" : "imported") << " \"" << result.title << "\" by " << result.composer << " as song " << result.id
        << ": " << Duration(plan.melodySeconds) << ", " << static_cast<int>(plan.bpm + 0.5) << " BPM, base beat " << plan.baseBeatText << ", "
        << c.singles + c.doubles + c.longs << " tiles (" << c.singles << " single, " << c.doubles << " double, " << c.longs << " hold)\n";
    if (!plan.baseBeatClean) out << "note: " << c.moved << " tiles start late because the notes before them are held\n";
    out << "in " << (request.dataFolder / "LocalSongs").string() << "\n";
    return 0;
}

}  // namespace game
