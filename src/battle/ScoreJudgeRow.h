#pragma once
// The rows of the ScoreJudge table as the judge and the score collector use them, copied once so
// judging never reaches into the table service mid-battle. Rows run from the tightest window to the
// widest; the id is the quality (Perfect 1 ... NotBad 4).
#include <cstdint>
#include <vector>

namespace game {

template <class T>
class Table;
class ScoreJudge_TableItem;

struct ScoreJudgeRow {
    int32_t id = 0;
    float threshold = 0.0f;     // seconds
    float scorePercent = 0.0f;  // score factor
};

std::vector<ScoreJudgeRow> ScoreJudgeRowsFromTable(Table<ScoreJudge_TableItem>& table);
// The rows of TableMgr's ScoreJudge table; none when the table service does not exist.
std::vector<ScoreJudgeRow> ScoreJudgeRowsFromTableMgr();

}  // namespace game
