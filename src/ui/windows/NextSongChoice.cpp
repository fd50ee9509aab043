/*
 * Picks a follow-up song by scanning the table in up to two passes, first the rows after the
 * played one, then those before it. Both passes share a candidate and a medal bound, and a free
 * song without a record ends the search at once. A separate check decides from a song's open type
 * and record whether a video comes first.
 */
#include "ui/windows/NextSongChoice.h"

#include "progress/StageData.h"
#include "tables/Music_TableItem.h"

namespace game {

namespace {

bool IsFreeType(MusicOpenType t) {
    return t == MusicOpenType::None || t == MusicOpenType::Vedio || t == MusicOpenType::VedioOnce;
}

// Scans rows [from, to): a free row without a record ends the scan (returned through `found`);
// otherwise the row with the fewest medals below `bound` becomes the candidate.
bool Scan(const std::vector<Music_TableItem*>& rows, size_t from, size_t to, const StageLookup& stage,
          const Music_TableItem*& candidate, int& bound, const Music_TableItem*& found) {
    for (size_t i = from; i < to; ++i) {
        const Music_TableItem* row = rows[i];
        if (!row) continue;
        // With an empty lookup no row has a record, so the first free row wins.
        const StageData* record = stage ? stage(row->id) : nullptr;
        if (record) {
            // Strictly less, so on a tie the earlier row stays the candidate.
            if (record->stars < bound) {
                bound = record->stars;
                candidate = row;
            }
        } else if (IsFreeType(row->open_type)) {
            found = row;
            return true;
        }
    }
    return false;
}

}  // namespace

const Music_TableItem* ChooseNextSong(const std::vector<Music_TableItem*>& rows, int playedId, const StageLookup& stage) {
    // Stays -1 when the played song is not in the rows; the first pass then starts at 0 and covers
    // the whole table.
    long p = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] && rows[i]->id == playedId) p = static_cast<long>(i);
    const Music_TableItem* candidate = nullptr;
    const Music_TableItem* found = nullptr;
    // One above the top level of 6, so even a complete song can become the candidate.
    int bound = 7;
    if (Scan(rows, static_cast<size_t>(p + 1), rows.size(), stage, candidate, bound, found)) return found;
    // A bound of 5 or less means a later song still has medals to win. At p == 0 there are no
    // earlier rows.
    if (bound < 6 || p == 0) return candidate;
    // Starting afresh lets an earlier song replace a complete later one; if no earlier row has a
    // record, the later candidate stands.
    bound = 7;
    if (p > 0 && Scan(rows, 0, static_cast<size_t>(p), stage, candidate, bound, found)) return found;
    return candidate;
}

// A video song without a record needs the video; with one, it does until it is unlocked or reaches
// 6 medals.
bool IsNeedVedio(const Music_TableItem* row, const StageData* stage) {
    if (!row) return false;
    if (stage && stage->isUnlock) return false;
    if (row->open_type == MusicOpenType::Vedio || row->open_type == MusicOpenType::VedioOnce)
        return !stage || (!stage->isUnlock && stage->stars <= 5);
    return false;
}

}  // namespace game
