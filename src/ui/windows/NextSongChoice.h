#pragma once
// Which song the result window offers next, and whether a song still needs a video before it starts.
#include <functional>
#include <vector>

namespace game {

class Music_TableItem;
class StageData;

using StageLookup = std::function<const StageData*(int id)>;

// Over the song rows in table order: after the song just played, the first free song not met yet,
// else the one with the fewest medals; when everything after it is (nearly) complete, the songs
// before it the same way. Null when there is nothing to offer.
const Music_TableItem* ChooseNextSong(const std::vector<Music_TableItem*>& rows, int playedId, const StageLookup& stage);

// True when starting the song takes a rewarded video first.
bool IsNeedVedio(const Music_TableItem* row, const StageData* stage);

}  // namespace game
