#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tables/FieldPairTable.h"
#include "tables/TableItem.h"

namespace game {

// How a song is shown in the song list (the SongInfo table): its title and composer as a player reads
// them, and how hard its chart is. The Music table keeps the resource names; a song without a row
// here shows its name and the Music table's singer.
class SongInfo_TableItem : public TableItem {
public:
    int32_t id = 0;             // the Music table's song id
    std::string title;          // empty: the song's name is shown
    std::string composer;       // empty: the Music table's singer is shown
    float tilesPerSecond = 0;   // tiles of one pass of the chart over its length in seconds; 0: unknown

    void CollectFields(FieldPairTable& fields) override;
    const std::vector<FieldInfo>& Fields() const override;
};

// The difficulty marks (1 to 5) of a chart's tiles per second, 0 when it is unknown: under 1.5, under
// 2.0, under 2.5, under 3.0, and 3.0 or more.
int DifficultyMarks(float tilesPerSecond);

}  // namespace game
