#pragma once
// How hard a chart is, as the song list shows it: tiles per second over one pass.
#include "battle/VexaBattleData.h"

namespace game {

// Playable tiles (the start tile is not counted; a double or a hold is one tile) over the time from
// the first tile's start to the last tile's end, at the chart's tempo. 0 for a chart without tiles.
float TilesPerSecond(const VexaBattleData& chart);

}  // namespace game
