/*
 * Binds four SongInfo columns to the row members of the same names, and turns a chart's tile rate
 * into difficulty marks.
 */
#include "tables/SongInfo_TableItem.h"

namespace game {

void SongInfo_TableItem::CollectFields(FieldPairTable& fields) {
    fields.addField(this, "id", "id");
    fields.addField(this, "title", "title");
    fields.addField(this, "composer", "composer");
    fields.addField(this, "tilesPerSecond", "tilesPerSecond");
}

const std::vector<FieldInfo>& SongInfo_TableItem::Fields() const {
    static const std::vector<FieldInfo> fields = {
        TableField("id", &SongInfo_TableItem::id),
        TableField("title", &SongInfo_TableItem::title),
        TableField("composer", &SongInfo_TableItem::composer),
        TableField("tilesPerSecond", &SongInfo_TableItem::tilesPerSecond),
    };
    return fields;
}

int DifficultyMarks(float tilesPerSecond) {
    // Written as a negation so that NaN also gives 0, along with zero and negative rates.
    if (!(tilesPerSecond > 0.0f)) return 0;
    constexpr float BANDS[] = {1.5f, 2.0f, 2.5f, 3.0f};
    int marks = 1;
    // Each edge reached adds one, and an edge belongs to the higher band: 2.5 passes 1.5, 2.0 and
    // 2.5, so it gives 4.
    for (float edge : BANDS) marks += tilesPerSecond >= edge;
    return marks;
}

}  // namespace game
