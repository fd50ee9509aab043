/*
 * Turns the program's arguments into one CommandLine record and supplies the help text. Parsing
 * goes once from left to right: flags set a bool, options with a value fetch the next argument
 * through one shared helper, and a subcommand name in first place ends the parse and hands over
 * the rest unread. The first mistake fills `error` and returns at once, so fields set before it
 * stay set and a caller has to look at `error` before using them. Nothing is printed or carried
 * out here.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace game {
namespace {
// The whole text must be the number: from_chars skips no blanks and takes no plus sign, nor a
// minus sign for an unsigned T. On "60x" it stores 60 in `out` and stops at the x, so `out` can
// have changed although false is returned.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The error code catches empty text and values that do not fit T; the pointer test catches
    // trailing characters.
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

// `size` is written only after both numbers have passed, so on false the caller's pair keeps its
// old value.
bool ParseWindowSize(const std::string& text, std::pair<int, int>& size) {
    const size_t x = text.find('x');
    int w = 0, h = 0;
    // The npos test has to come first: x + 1 would wrap to 0 and the height would be read from the
    // whole text. Splitting at the first x leaves "1280x2" as the height of "720x1280x2", which
    // ParseNumber refuses, as it does the empty height of "720x".
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h) || w < 90 ||
        h < 160 || w > 16384 || h > 16384)
        return false;
    size = {w, h};
    return true;
}

// `args` must not include the program name, since a subcommand is looked for at index 0. An option
// given twice keeps the later value.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        // Stays bound to the option even after `value` has moved `i`, so the error messages below
        // name the option and not its value.
        const std::string& a = args[i];
        // Steps `i` onto the value it reads, so that the loop's own ++i then passes it by. With
        // {"--frames", "60", "--stats"} it reads "60", leaves i at 1, and the loop goes on at 2.
        // On false it has already set the error, so callers just return `cl`.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                cl.error = a + " needs a value";
                return false;
            }
            // "--data-dir --frames 60" forgot the folder: the next option is no value.
            if (args[i + 1].rfind("--", 0) == 0) {
                cl.error = a + " needs a value, not the option '" + args[i + 1] + "'";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // A subcommand counts only as the first argument; "--stats play" ends as an unknown
        // option. The arguments after it are copied unchecked, so mistakes in them do not show in
        // `error`.
        if (i == 0 && (a == "chart" || a == "table-check" || a == "import" || a == "play" || a == "replay")) {
            cl.subcommand = a;
            cl.subArgs.assign(args.begin() + 1, args.end());
            return cl;
        } else if (a == "-h" || a == "--help") {
            // Does not stop the parse: a bad option after --help still sets `error` beside this
            // flag.
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--gallery") {
            cl.gallery = true;
        } else if (a == "--fullscreen") {
            cl.fullscreen = true;
        } else if (a == "--offline") {
            cl.offline = true;
        } else if (a == "--check") {
            cl.check = true;
        } else if (a == "--stats") {
            cl.stats = true;
        } else if (a == "--window-size") {
            if (!value(v)) return cl;
            std::pair<int, int> size;
            if (!ParseWindowSize(v, size)) {
                cl.error = "--window-size takes WIDTHxHEIGHT in points, at least 90x160, such as 720x1280, not '" + v + "'";
                return cl;
            }
            cl.windowSize = size;
        } else if (a == "--frames") {
            int n = 0;
            if (!value(v)) return cl;
            // Zero is accepted, and the optional field keeps it apart from no --frames at all.
            // "-5" passes `value`, which looks for two dashes, and is refused here.
            if (!ParseNumber(v, n) || n < 0) {
                cl.error = "--frames takes a whole number of frames, not '" + v + "'";
                return cl;
            }
            cl.frames = n;
        } else if (a == "--seed") {
            // The unsigned 32-bit type sets the range named in the message: "-1" and "4294967296"
            // both fail in ParseNumber with no extra test.
            uint32_t s = 0;
            if (!value(v)) return cl;
            if (!ParseNumber(v, s)) {
                cl.error = "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
                return cl;
            }
            cl.seed = s;
        } else if (a == "--data-dir") {
            // Taken as written, even when empty; whether the folder exists is not checked here.
            if (!value(v)) return cl;
            cl.dataDir = v;
        } else if (a == "--content-dir") {
            if (!value(v)) return cl;
            cl.contentDir = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return cl;
            // The length test comes first because size() - 4 would wrap on a text under four
            // characters and make compare throw. It also asks for at least one character before
            // the ending, so ".png" alone is refused. Case matters: "a.PNG" is refused too.
            if (v.size() < 5 || v.compare(v.size() - 4, 4, ".png") != 0) {
                cl.error = "--screenshot writes a PNG: the file name must end in .png, not '" + v + "'";
                return cl;
            }
            cl.screenshot = v;
        } else {
            cl.error = "unknown option '" + a + "' (see tiles --help)";
            return cl;
        }
    }
    return cl;
}

// The text is a raw string, so blanks and line breaks appear as typed. Nothing ties it to the
// parser: a new option or a changed default has to be edited here by hand.
std::string HelpText() {
    return R"(Usage: tiles [options]
       tiles chart TIMING.json --track ID --base-beat B [--seed S]
       tiles table-check FILE [--schema music|scorejudge]
       tiles import FILE.mid [--track N] [--title T] [--composer C] [--data-dir DIR]
       tiles play SONG [--auto | --input FILE] [--loops N] [--revive yes|no] [--seed S] [--fps F]
                  [--frame-times MIN:MAX] [--stall MS@SECONDS]... [--audio-offset MS]
                  [--window [--window-size WxH]] [--stats]
                  [--practice 0.5|0.75|1 [--from 0|1/3|2/3]]
                  [--keep-replay FILE]
       tiles replay FILE [--json]

A four-lane rhythm game. Tap the tiles as they reach the judge line; hold long ones.
Keys: D F J K press the four lanes (by their place on the keyboard, whatever the layout prints;
rebind them in the settings window, the gear in the song list's header), Escape goes back, F11
toggles fullscreen, F3 shows the frame times, the arrows and Return move through and press the buttons.
Gamepad: LB X Y RB press the lanes (rebindable), the D-pad and A move and press, B or Start go back.
Settings are kept in preferences.json in the data folder (see --data-dir).

Options:
  -h, --help           show this text and exit
      --version        print the version and exit
      --headless       run without a window or sound device (fixed 1/60 s step)
      --frames N       run N frames and exit 0
      --seed S         seed the game's random generator (lane layouts repeat with the same seed)
      --check          verify the installed content (and downloaded packages) against their hashes;
                       names every damaged file and exits 1 if there is one, else exits 0
      --data-dir DIR   where progress and settings are kept
                       (default: $TILES_DATA_DIR, else $XDG_DATA_HOME/tiles, else ~/.local/share/tiles)
      --content-dir DIR  the game's content (default: $TILES_CONTENT_DIR, else ../share/tiles beside
                       the executable, else the source tree's content/)
      --screenshot FILE.png  draw with the offscreen video driver, write frame 10 (or frame N of
                       --frames N) as PNG and exit (exit code 1 when it cannot be written);
                       with --gallery, one picture per template
      --gallery        show every template of the built-in resources one after another
      --fullscreen     start in fullscreen (the settings window's switch keeps it for every start)
      --offline        behave as if there were no network
      --window-size WxH  open the window at this size in points (default 450x800)
      --stats          at exit, print one JSON line about the frames: frames run, time between
                       presents (p50Ms, p99Ms, maxMs; a frame that changed nothing presents nothing
                       and starts no interval), overBudgetShare (more than 5 % past the frame's slot),
                       the main thread's work per frame (workP50Ms, workP99Ms) and the longest frame
                       with the scene it happened in; F3 in the window shows the frame times

Subcommands:
  chart        print the chart a timing file gives, as JSON
  table-check  read a table text as the game does and print its columns, rows and log lines as JSON
  import       make a MIDI file one of your songs (also: drop the file onto the window)
  play         play one song (its id or name) headless, or in the window with --window, and print one
               JSON line: passes, score, best combo, medal, every graded press (ms on the pass's
               music, offsetMs how late in real ms) and the field minus the music over the run.
               --auto plays itself; --input FILE presses from JSON lines {"pass", "ms", "lane",
               "action": "down"|"up"}; the start tile is pressed at once. --loops N stops after N
               passes (default 3); --revive yes|no answers a failure (default no); --seed S gives
               the lanes `tiles chart --seed S` gives; --fps F (default 60) or --frame-times MIN:MAX
               (ms, jittered from the seed); --stall MS@SECONDS stops the audio device for MS at
               SECONDS of the first pass (repeatable); --audio-offset MS as the player's setting.
               --window plays in the window with sound (its own frame pacing: --fps, --frame-times
               and --stall are for headless runs, and scripted presses arrive as lane keys);
               --window-size WxH opens that window at this size. --stats prints a second JSON line,
               the frame statistics of the run as the game's own --stats gives them (headless, the
               time between frames is the simulated step; the work is real).
               --practice SPEED plays a practice run instead: the song once at 0.5, 0.75 or 1 times
               its speed, from its beginning or (--from 1/3, 2/3) from the tile nearest that point,
               which the music starts at too; wrong touches and misses are counted and the run goes
               on; nothing is stored (--loops and --revive do not apply; "practice" in the line).
               Like every battle it writes a replay (in its throw-away data folder): --keep-replay
               FILE keeps a copy.
  replay       re-simulate a replay headless (every battle writes one to replays/ in the data folder;
               the 50 newest and each song's best are kept) and print its result; --json prints the
               JSON line `tiles play` printed for that battle. A damaged or edited replay, or one whose
               song now gives another chart, is refused with one line and exit 1.
)";
}

}  // namespace game
