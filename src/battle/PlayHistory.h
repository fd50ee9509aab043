#pragma once
// The play history: one JSON line per finished battle in "history.jsonl" of the data folder, appended
// and flushed to the disk like the saves. Reading skips a torn or damaged line with a warning and
// keeps every other; nothing in it is ever fatal, and the save files do not depend on it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleAccuracy.h"

namespace game {

struct PlayHistoryEntry {
    std::string time;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    int32_t songId = 0;
    std::string song;
    int32_t passes = 0;
    int32_t score = 0;
    int32_t medal = 0;
    BattleAccuracySummary accuracy;
    std::string replay;  // the replay's file name, empty when none was written
};

class PlayHistory {
public:
    static constexpr const char* FILE_NAME = "history.jsonl";

    static std::string PathIn(const std::string& folder);
    static std::string NowUtc();

    static std::string ToLine(const PlayHistoryEntry& entry);
    // False with the reason when the line is not an entry.
    static bool FromLine(const std::string& line, PlayHistoryEntry& entry, std::string& error);

    // Appends one line and flushes it; a file whose last line was torn gets a line break first, so the
    // new line stands on its own. False with one line in `error` when the disk refuses.
    static bool Append(const std::string& folder, const PlayHistoryEntry& entry, std::string& error);
    // Every readable entry in order; each skipped line adds one warning (also logged).
    static std::vector<PlayHistoryEntry> Read(const std::string& folder, std::vector<std::string>& warnings);

    // The best accuracy per song id among the entries (songs never finished are absent).
    static std::vector<std::pair<int32_t, double>> BestAccuracy(const std::vector<PlayHistoryEntry>& entries);
    // The best accuracy of one song in the folder's history, read again only when the file changed
    // (its size or time), so a song list can ask for every row. Main thread only.
    static std::optional<double> BestAccuracyOf(const std::string& folder, int32_t songId);
};

}  // namespace game
