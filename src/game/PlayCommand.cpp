// Sections: options and the script file; the run (set-up, the frame loop that presses, revives and
// measures); the JSON line.
#include "game/PlayCommand.h"


#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/CommandLine.h"
#include "app/DataMonitorCenter.h"
#include "battle/BattleReplay.h"
#include "game/PlayRun.h"

namespace game {
namespace {

// Printed after a bad command line only; a run that fails later prints just its message.
constexpr const char* USAGE =
    "usage: tiles play SONG [--auto | --input FILE] [--loops N] [--revive yes|no] [--seed S] [--fps F]\n"
    "                  [--frame-times MIN:MAX] [--stall MS@SECONDS]... [--audio-offset MS]\n"
    "                  [--window [--window-size WxH]] [--stats]\n"
    "                  [--practice 0.5|0.75|1 [--from 0|1/3|2/3]]\n"
    "                  [--keep-replay FILE]";
constexpr const char* REPLAY_USAGE = "usage: tiles replay FILE [--json] [--content-dir DIR]";

// Accepts the text only if all of it is one finite number: "1.5" passes, while "", "1.5x", "inf"
// and "nan" do not. On failure value may already be changed ("12ab" stores 12), so callers must
// drop it.
bool ParseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

template <class T>
bool ParseWhole(const std::string& text, T& value) {
    // The type of value sets the range. For the 32-bit unsigned seed, "4294967296" overflows and
    // "-1" is no match, so both are refused instead of wrapping round.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// ---------------------------------------------------------------- options and the script file

bool ReadPlayScript(const std::string& text, std::vector<PlayScriptEntry>& script, std::string& error) {
    // Each line holds one JSON object, and reading stops at the first bad one. Entries of the
    // lines before it are then already in script, so the caller has to discard the list when this
    // returns false.
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number in a message matches what a text editor
        // shows.
        ++number;
        // The carriage return is in the set so that an empty line of a file with Windows line ends
        // is skipped as well.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The false turns exceptions off; broken text comes back as a discarded value, which the
        // next test catches.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            error = where + "not a JSON object";
            return false;
        }
        PlayScriptEntry entry;
        auto pass = j.find("pass");
        auto ms = j.find("ms");
        auto lane = j.find("lane");
        auto action = j.find("action");
        // The type test comes first, as get would throw on a text. A number written 1.0 is refused
        // because it is not an integer, and the range is checked in 64 bits so that the later
        // narrowing to 32 bits cannot cut anything off.
        if (pass == j.end() || !pass->is_number_integer() || pass->get<int64_t>() < 1 || pass->get<int64_t>() > 1000000) {
            error = where + "\"pass\" must be a whole number from 1";
            return false;
        }
        // Fractions and negative times are accepted; only the type and finiteness are checked.
        if (ms == j.end() || !ms->is_number() || !std::isfinite(ms->get<double>())) {
            error = where + "\"ms\" must be a number";
            return false;
        }
        if (lane == j.end() || !lane->is_number_integer() || lane->get<int64_t>() < 0 || lane->get<int64_t>() > 3) {
            error = where + "\"lane\" must be 0, 1, 2 or 3";
            return false;
        }
        if (action == j.end() || !action->is_string() || (*action != "down" && *action != "up")) {
            error = where + "\"action\" must be \"down\" or \"up\"";
            return false;
        }
        entry.pass = static_cast<int32_t>(pass->get<int64_t>());
        entry.ms = ms->get<double>();
        entry.lane = static_cast<int32_t>(lane->get<int64_t>());
        entry.down = *action == "down";
        script.push_back(entry);
    }
    // Played in the order of the music; a release and a press at the same moment release first.
    std::stable_sort(script.begin(), script.end(), [](const PlayScriptEntry& a, const PlayScriptEntry& b) {
        // Example: in pass 1 at 500 ms, a "down" listed before an "up" is moved behind it. Two
        // presses at the same moment compare equal, and the stable sort leaves them in file order.
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.ms != b.ms) return a.ms < b.ms;
        return !a.down && b.down;
    });
    return true;
}

// Walks the arguments once, checking each value as it comes, and gives up at the first error with
// nothing but the message. A repeated option overrides the earlier one, except --stall, which adds
// another stall. Rules that join two options are tested after the loop, because options may come
// in any order.
std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& args, std::string& error) {
    PlayOptions o;
    bool haveSong = false;
    // Held apart from the options until the loop ends, so that --from may stand before --practice.
    std::optional<float> practiceSpeed;
    std::optional<int32_t> practiceFrom;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Takes the next argument whatever it looks like, so "--audio-offset -50" reads -50 as the
        // value and not as an option. Moving i on keeps the loop from seeing the value again; a
        // still refers to the option's own name for the messages.
        auto value = [&]() {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        if (a == "--auto") {
            o.autoPlay = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--window-size") {
            if (!value()) return std::nullopt;
            std::pair<int, int> size;
            if (!ParseWindowSize(v, size)) {
                error = "--window-size takes WIDTHxHEIGHT in points, at least 90x160, such as 720x1280, not '" + v + "'";
                return std::nullopt;
            }
            o.windowSize = size;
        } else if (a == "--input") {
            if (!value()) return std::nullopt;
            o.inputFile = v;
        } else if (a == "--loops") {
            if (!value()) return std::nullopt;
            if (!ParseWhole(v, o.loops) || o.loops < 1) {
                error = "--loops takes a whole number of passes from 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--revive") {
            if (!value()) return std::nullopt;
            if (v != "yes" && v != "no") {
                error = "--revive takes yes or no, not '" + v + "'";
                return std::nullopt;
            }
            o.revive = v == "yes";
        } else if (a == "--seed") {
            uint32_t s = 0;
            if (!value()) return std::nullopt;
            if (!ParseWhole(v, s)) {
                error = "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--fps") {
            if (!value()) return std::nullopt;
            // Parsed straight into the options: a refused value may be left there, but the whole
            // struct is dropped with the return.
            if (!ParseDouble(v, o.fps) || o.fps < 1 || o.fps > 1000) {
                error = "--fps takes frames per second from 1 to 1000, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--frame-times") {
            if (!value()) return std::nullopt;
            const size_t colon = v.find(':');
            double lo = 0, hi = 0;
            // The missing colon is tested first, so the substr calls run only with a valid
            // position. "10:40" gives 10 and 40, "16:16" is a fixed frame time, and "40:10" is
            // refused.
            if (colon == std::string::npos || !ParseDouble(v.substr(0, colon), lo) || !ParseDouble(v.substr(colon + 1), hi) ||
                lo < 1 || hi > 1000 || lo > hi) {
                error = "--frame-times takes MIN:MAX milliseconds (1 to 1000, MIN not above MAX), not '" + v + "'";
                return std::nullopt;
            }
            o.frameTimesMs = std::make_pair(lo, hi);
        } else if (a == "--stall") {
            if (!value()) return std::nullopt;
            const size_t at = v.find('@');
            double ms = 0, seconds = 0;
            if (at == std::string::npos || !ParseDouble(v.substr(0, at), ms) || !ParseDouble(v.substr(at + 1), seconds) ||
                ms <= 0 || ms > 60000 || seconds < 0) {
                error = "--stall takes MS@SECONDS (a stall of MS milliseconds, 0 < MS <= 60000, at SECONDS >= 0 of the music), not '" +
                        v + "'";
                return std::nullopt;
            }
            o.stalls.emplace_back(ms, seconds);
        } else if (a == "--audio-offset") {
            if (!value()) return std::nullopt;
            if (!ParseDouble(v, o.audioOffsetMs) || o.audioOffsetMs < -300 || o.audioOffsetMs > 300) {
                error = "--audio-offset takes milliseconds from -300 to 300, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--practice") {
            if (!value()) return std::nullopt;
            double speed = 0;
            // 0.5, 0.75 and 1 are exact in a float, so the narrowing leaves them as typed.
            if (!ParseDouble(v, speed) || !PracticeSettings::IsSpeed(static_cast<float>(speed))) {
                error = "--practice takes a speed of 0.5, 0.75 or 1, not '" + v + "'";
                return std::nullopt;
            }
            practiceSpeed = static_cast<float>(speed);
        } else if (a == "--from") {
            if (!value()) return std::nullopt;
            // The start is kept as a count of thirds, 0, 1 or 2, and compared as text, so "0.33"
            // does not pass for 1/3.
            if (v == "0") practiceFrom = 0;
            else if (v == "1/3") practiceFrom = 1;
            else if (v == "2/3") practiceFrom = 2;
            else {
                error = "--from takes 0, 1/3 or 2/3, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--content-dir") {
            if (!value()) return std::nullopt;
            o.contentDir = v;
        } else if (a == "--keep-replay") {
            if (!value()) return std::nullopt;
            o.keepReplay = v;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here, since the condition asks for more than one character;
            // it is taken as the song.
            error = "unknown option '" + a + "'";
            return std::nullopt;
        } else if (!haveSong) {
            o.song = a;
            haveSong = true;
        } else {
            error = "more than one song given ('" + o.song + "' and '" + a + "')";
            return std::nullopt;
        }
    }
    if (!haveSong) {
        error = "no song given (a song's id or name from the Music table)";
        return std::nullopt;
    }
    if (o.windowSize && !o.window) {
        error = "--window-size sizes the window of --window; headless runs have none";
        return std::nullopt;
    }
    if (practiceFrom && !practiceSpeed) {
        error = "--from goes with --practice SPEED";
        return std::nullopt;
    }
    // Without --from the practice starts at 0, the beginning.
    if (practiceSpeed) o.practice = PracticeSettings{*practiceSpeed, practiceFrom.value_or(0)};
    if (o.autoPlay && o.inputFile) {
        error = "--auto and --input both press: choose one";
        return std::nullopt;
    }
    // The file is read last, so a contradictory command line is reported before the disk is
    // touched.
    if (o.inputFile) {
        std::ifstream in(*o.inputFile, std::ios::binary);
        if (!in) {
            error = "cannot read the input file '" + *o.inputFile + "'";
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string problem;
        if (!ReadPlayScript(text.str(), o.script, problem)) {
            error = "the input file '" + *o.inputFile + "', " + problem;
            return std::nullopt;
        }
    }
    return o;
}

// ---------------------------------------------------------------- the JSON line

namespace {

// The ordered JSON type writes the keys in the order they are set here, so moving a statement
// changes the printed line.
nlohmann::ordered_json ResultJson(const PlayResult& r) {
    nlohmann::ordered_json j;
    j["song"] = r.song;
    j["seed"] = r.seed;
    j["passes"] = r.passes;
    j["score"] = r.score;
    j["bestCombo"] = r.bestCombo;
    j["medal"] = r.medal;
    // The key is left out altogether for a run that was no practice.
    if (r.practice) j["practice"] = {{"speed", r.practice->speed}, {"from", r.practice->StartLabel()}};
    nlohmann::ordered_json quality = nlohmann::ordered_json::object();
    // Starting at 0 makes these four appear even when no touch earned them. Touches rated Perfect,
    // Perfect and Good give 2, 0, 1 and 0; a quality by another name would be added behind them.
    for (const char* name : {"Perfect", "Great", "Good", "NotBad"}) quality[name] = 0;
    for (const PlayTouch& t : r.touches) quality[t.quality] = quality.value(t.quality, 0) + 1;
    j["perQuality"] = quality;
    WriteAccuracyJson(j, r.accuracy);
    nlohmann::ordered_json touches = nlohmann::ordered_json::array();
    // Keeps three decimals: 12.34567 becomes 12345.67, rounds to 12346 and comes out as 12.346.
    auto round3 = [](double x) { return std::round(x * 1000.0) / 1000.0; };
    for (const PlayTouch& t : r.touches) {
        touches.push_back({{"pass", t.pass}, {"lane", t.lane}, {"ms", round3(t.ms)}, {"offsetMs", round3(t.offsetMs)}, {"quality", t.quality}});
    }
    j["touches"] = touches;
    const PlayFigures f = r.FieldVsAudio();
    j["fieldVsAudioMs"] = {{"min", round3(f.min)}, {"p50", round3(f.p50)}, {"p99", round3(f.p99)}, {"max", round3(f.max)},
                           {"absP99", round3(f.absP99)}};
    return j;
}

}  // namespace

// The same text RunPlayCommand prints, without the line end; dump without an indent keeps it on
// one line.
std::string PlayResultJson(const PlayResult& result) { return ResultJson(result).dump(); }

// Returns 2 for a bad command line, 1 when the run or the writing of its replay fails or the
// result carries a problem, and 0 otherwise. Results go to out and messages to err, so out can be
// piped to a JSON reader.
int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<PlayOptions> options = ParsePlayOptions(args, error);
    if (!options) {
        err << "tiles play: " << error << '\n' << USAGE << '\n';
        return 2;
    }
    PlayResult result;
    if (!PlaySong(*options, result, error)) {
        err << "tiles play: " << error << '\n';
        return 1;
    }
    if (options->keepReplay) {
        // The replay is dealt with before the result is printed, so when it cannot be kept, out
        // stays empty.
        if (result.replayText.empty()) {
            err << "tiles play: the battle wrote no replay to keep\n";
            return 1;
        }
        std::ofstream keep(*options->keepReplay, std::ios::binary | std::ios::trunc);
        keep << result.replayText;
        // Closing flushes the buffered bytes, so the test after it catches a full disk as well as
        // a file that could not be opened.
        keep.close();
        if (!keep) {
            err << "tiles play: cannot write the replay to '" << *options->keepReplay << "'\n";
            return 1;
        }
    }
    out << ResultJson(result).dump() << '\n';
    if (options->stats) out << result.frameStatsJson << '\n';
    // Tested after the output on purpose of order: a result with a problem is still printed, and
    // only the exit code and err tell of it.
    if (!result.problem.empty()) {
        err << "tiles play: " << result.problem << '\n';
        return 1;
    }
    return 0;
}

// Plays a stored battle again through the same PlaySong as the play command, with a replay in the
// options in place of a song, then compares the outcome with the one stored in the file. The exit
// codes follow RunPlayCommand: 2 for the command line, 1 for a failure or a mismatch.
int RunReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> file;
    bool json = false;
    PlayOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--content-dir" && i + 1 < args.size()) {
            options.contentDir = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            err << "tiles replay: unknown option '" << a << "'\n" << REPLAY_USAGE << '\n';
            return 2;
        } else if (!file) {
            file = a;
        } else {
            err << "tiles replay: more than one file given\n" << REPLAY_USAGE << '\n';
            return 2;
        }
    }
    if (!file) {
        err << "tiles replay: no replay file given\n" << REPLAY_USAGE << '\n';
        return 2;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        err << "tiles replay: cannot read '" << *file << "'\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto replay = std::make_shared<BattleReplay>();
    std::string error;
    if (!BattleReplay::FromText(text.str(), *replay, error)) {
        err << "tiles replay: '" << *file << "' is not a replay this game can play: " << error << '\n';
        return 1;
    }
    // The options share the replay, and the local pointer stays for the comparison at the end.
    options.replay = replay;
    PlayResult result;
    if (!PlaySong(options, result, error)) {
        err << "tiles replay: " << error << '\n';
        return 1;
    }
    if (json) {
        out << ResultJson(result).dump() << '\n';
    } else {
        const BattleAccuracySummary& a = result.accuracy;
        char accuracy[32];
        // Two decimals, so 97.456 prints as 97.46; snprintf cuts off whatever would not fit the
        // buffer.
        std::snprintf(accuracy, sizeof accuracy, "%.2f", a.accuracy);
        out << result.song << " (seed " << result.seed << "): " << result.passes << (result.passes == 1 ? " pass" : " passes")
            << ", score " << result.score << ", medal " << result.medal << ", accuracy " << accuracy << " %, longest combo "
            << a.longestCombo << ", " << a.misses << (a.misses == 1 ? " miss" : " misses") << '\n';
    }
    if (!result.problem.empty()) {
        err << "tiles replay: " << result.problem << '\n';
        return 1;
    }
    // The re-simulation must end as the battle did; a replay that does not is not this battle's.
    if (result.score != replay->result.score || result.passes != replay->result.passes || result.medal != replay->result.medal) {
        // By now the outcome is already on out; a mismatch in score, passes or medal adds this
        // message and turns the exit code to 1.
        err << "tiles replay: the re-simulated battle ended otherwise than the replay says (score " << result.score << " against "
            << replay->result.score << ", passes " << result.passes << " against " << replay->result.passes << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace game
