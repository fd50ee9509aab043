#pragma once
// `tiles play SONG`: one song played through the real battle scene, headless (or in the window), with
// scripted or automatic presses, and one JSON line that tells how every press was graded and how far
// the field was from the music. Progress and settings go to a throw-away folder; the player's own are
// never touched.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/PracticeSettings.h"

namespace game {

struct BattleReplay;

// One scripted lane change: times on the audio clock of the given pass (1 = the first).
struct PlayScriptEntry {
    int32_t pass = 1;
    double ms = 0;
    int32_t lane = 0;
    bool down = true;
};

struct PlayOptions {
    std::string song;
    bool autoPlay = false;
    std::optional<std::string> inputFile;
    std::vector<PlayScriptEntry> script;
    int32_t loops = 3;
    bool revive = false;
    std::optional<uint32_t> seed;
    double fps = 60.0;
    std::optional<std::pair<double, double>> frameTimesMs;
    std::vector<std::pair<double, double>> stalls;  // (milliseconds, at seconds of the first pass's music)
    double audioOffsetMs = 0;
    bool window = false;
    std::optional<std::pair<int, int>> windowSize;  // the window's size in points (with --window)
    bool stats = false;                             // print the frame statistics as a second line
    std::optional<std::string> contentDir;
    // A practice run (--practice SPEED, --from START): one pass, no failing, nothing stored.
    std::optional<PracticeSettings> practice;
    // Where to keep a copy of the battle's replay (it is written in the throw-away data folder).
    std::optional<std::string> keepReplay;
    // Re-simulates this replay: its song, seed, offsets, stepping, touches and revive answers replace
    // the options above.
    std::shared_ptr<const BattleReplay> replay;
};

// Reads the subcommand's arguments (and the script file); on a problem answers nothing and sets
// `error` to one line for the player.
std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& args, std::string& error);
// Reads JSON lines {"pass": P, "ms": T, "lane": L, "action": "down"|"up"}; blank lines are skipped.
bool ReadPlayScript(const std::string& text, std::vector<PlayScriptEntry>& script, std::string& error);

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `tiles replay FILE [--json]`: the replay re-simulated headless; --json prints what `tiles play` printed.
int RunReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct PlayResult;
// The JSON line of `tiles play` for a result.
std::string PlayResultJson(const PlayResult& result);

}  // namespace game
