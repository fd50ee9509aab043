/*
 * Copies the id, threshold and score percent of each table item into plain rows, keeping the
 * table's own order without sorting, so the rows no longer depend on the items.
 */
#include "battle/ScoreJudgeRow.h"

#include "tables/TableMgr.h"

namespace game {

std::vector<ScoreJudgeRow> ScoreJudgeRowsFromTable(Table<ScoreJudge_TableItem>& table) {
    std::vector<ScoreJudgeRow> rows;
    for (const ScoreJudge_TableItem* item : table.Items()) {
        rows.push_back(ScoreJudgeRow{item->id, item->threshold, item->scorePercent});
    }
    return rows;
}

std::vector<ScoreJudgeRow> ScoreJudgeRowsFromTableMgr() {
    TableMgr* tables = TableMgr::singleton();
    if (!tables) return {};
    return ScoreJudgeRowsFromTable(tables->GetScoreJudgeTable());
}

}  // namespace game
