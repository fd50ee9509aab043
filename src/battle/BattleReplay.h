#pragma once
// A battle's replay: what the player did (every touch down, move and up with its lane, finger and
// moment on the music of its pass, the revives taken and declined), what the battle was played on
// (song, seed, a hash of the generated chart, the speed of each pass, the offsets in force, how it
// was stepped) and how it ended. Re-simulating the touches against the same chart gives the same
// battle; a chart that no longer hashes the same is refused rather than replayed wrongly.
//
// The file is one JSON object in "replays/<time>-<song>.json" of the data folder, written atomically;
// its "check" field hashes everything else, so a damaged or edited file is told apart from a battle.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleAccuracy.h"

namespace game {

struct VexaBattleData;

struct ReplayTouch {
    enum class Kind : uint8_t { Down, Move, Up };
    Kind kind = Kind::Down;
    int32_t pass = 1;
    // Whole microseconds on the music of the pass (the field's position before the music starts).
    int64_t us = 0;
    int32_t lane = 0;
    int32_t finger = 0;
    // Where on the screen, as shares of its width and height (origin bottom left).
    double x = 0, y = 0;
    // The field stood (the battle waited for the start press): the moment is the field's, not a
    // moment the music passes.
    bool wait = false;
    bool operator==(const ReplayTouch&) const = default;
};

struct ReplayRevive {
    int32_t pass = 1;
    int64_t us = 0;
    bool taken = false;
    bool operator==(const ReplayRevive&) const = default;
};

// How the battle was stepped, so a re-simulation steps it alike.
struct ReplayRun {
    // Passes after which the battle was ended (0: it ran until the player failed or left).
    int32_t loops = 0;
    bool autoPlay = false;
    double fps = 60.0;
    std::optional<std::pair<double, double>> frameTimesMs;
    std::vector<std::pair<double, double>> stalls;  // (milliseconds, at seconds of the first pass)
    bool operator==(const ReplayRun&) const = default;
};

// What the battle itself records while it runs.
struct BattleReplayLog {
    std::string chartHash;
    std::vector<double> passSpeeds;
    std::vector<ReplayTouch> touches;
    std::vector<ReplayRevive> revives;
    ReplayRun run;

    void Clear() { *this = BattleReplayLog{}; }
};

struct BattleReplayResult {
    int32_t passes = 0;
    int32_t score = 0;
    int32_t medal = 0;
    BattleAccuracySummary accuracy;
};

struct BattleReplay {
    static constexpr int32_t FORMAT = 1;
    static constexpr const char* FOLDER = "replays";

    int32_t format = FORMAT;
    int32_t songId = 0;
    std::string song;
    uint32_t seed = 0;
    double audioOffsetMs = 0, visualOffsetMs = 0;
    BattleReplayLog log;
    BattleReplayResult result;

    std::string ToText() const;
    // False with one line in `error` when the text is not a whole, unedited replay of this format.
    static bool FromText(const std::string& text, BattleReplay& replay, std::string& error);

    // Writes the replay as "replays/<time>-<song>.json" under `folder` (atomically: a crash leaves
    // no half file); answers the file's name, or nothing with the reason in `error`.
    std::optional<std::string> WriteInto(const std::string& folder, const std::string& timeUtc, std::string& error) const;
};

// The replay the next battle plays back instead of taking the player's touches ("Watch" on the
// result window): armed before the battle scene loads, taken by the battle when it is made.
class ReplayPlaybackSlot {
public:
    static void Arm(std::shared_ptr<const BattleReplay> replay);
    static std::shared_ptr<const BattleReplay> Take();
};

// A hash of everything a battle plays from a chart: tiles, their kinds, lanes, starts and lengths.
std::string ChartHash(const VexaBattleData& chart);

// A song name made a file-name part: letters, digits, '-' and '_' kept, the rest '_', at most 40.
std::string ReplayNamePart(const std::string& song);

// Keeps the `keepNewest` newest replays of the folder's "replays" and the best of each song (the
// highest score, then accuracy, then the newest); removes the others, damaged files among them.
// Answers the names removed.
std::vector<std::string> PruneReplays(const std::string& folder, size_t keepNewest = 50);

}  // namespace game
