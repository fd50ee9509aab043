#pragma once
// Grades touches. A press earns the quality of the first ScoreJudge row whose window (seconds, taken
// to beat divisions at the current play speed) holds its timing error, and the widest row's quality
// when none does. A hold is credited once at the press and once more each time the finger passes
// another whole beat division of the block, half a division early; lifting before the last credit
// is a Break.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "battle/BattleTouchTypes.h"
#include "battle/ScoreJudgeRow.h"

namespace game {

// Seconds to beat divisions at the battle's current speed (the battle controller's conversion).
class IBattleTimeConverter {
public:
    virtual ~IBattleTimeConverter() = default;
    virtual float SecondToBeatDiv(float dt) const = 0;
};

class BattleTouchQualityJudge {
public:
    // An empty row list is logged; presses are then graded Undefine.
    BattleTouchQualityJudge(float judgeLineOffset, const IBattleTimeConverter& time, std::vector<ScoreJudgeRow> rows);
    // Reads the rows from the table service.
    BattleTouchQualityJudge(float judgeLineOffset, const IBattleTimeConverter& time);

    // Distance of the judge line above the head line, in beat divisions.
    float JudgeLineOffset() const { return judgeLineOffset; }
    const std::vector<ScoreJudgeRow>& JudgeData() const { return judgeData; }

    TouchJudgeResult TouchQualityJudge(const BattleTouchJudgeInput& data);

    static int64_t HoldKey(int32_t nodeId, int32_t blockIndex) { return static_cast<int64_t>(nodeId) * 1000 + blockIndex; }

private:
    TouchJudgeQuality GradePress(float timingError) const;

    float judgeLineOffset;
    const IBattleTimeConverter& time;
    std::vector<ScoreJudgeRow> judgeData;
    std::unordered_map<int64_t, TouchJudgeResult> resultRecord;
    std::unordered_map<int64_t, int32_t> pressRecord;
};

}  // namespace game
