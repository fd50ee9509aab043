/*
 * Grades a press by its timing and then follows the hold through two maps that share one key: the
 * press's result and the number of credits given so far. Down writes both, Stay raises the count
 * or, once the block is fully credited, erases both, and Up erases what is left. A Stay or Up with
 * no recorded press finds nothing and yields Undefine.
 */
#include "battle/BattleTouchQualityJudge.h"

#include <cmath>

#include "engine/core/Log.h"

namespace game {

BattleTouchQualityJudge::BattleTouchQualityJudge(float offset, const IBattleTimeConverter& converter,
                                                 std::vector<ScoreJudgeRow> rows)
    : judgeLineOffset(offset), time(converter), judgeData(std::move(rows)) {
    if (judgeData.empty()) engine::Log::Error("ScoreJudge table has no rows: presses cannot be graded");
}

BattleTouchQualityJudge::BattleTouchQualityJudge(float offset, const IBattleTimeConverter& converter)
    : BattleTouchQualityJudge(offset, converter, ScoreJudgeRowsFromTableMgr()) {}

// The first matching row wins, so rows must run from the narrowest window to the widest. Windows
// are converted at each press, so they follow changes of play speed.
TouchJudgeQuality BattleTouchQualityJudge::GradePress(float timingError) const {
    if (judgeData.empty()) return TouchJudgeQuality::Undefine;
    for (const ScoreJudgeRow& row : judgeData) {
        if (timingError <= time.SecondToBeatDiv(row.threshold)) return static_cast<TouchJudgeQuality>(row.id);
    }
    return static_cast<TouchJudgeQuality>(judgeData.back().id);
}

TouchJudgeResult BattleTouchQualityJudge::TouchQualityJudge(const BattleTouchJudgeInput& data) {
    // Node 12, block 1 gives 12001; keys stay distinct while block indexes are from 0 to 999.
    const int64_t key = HoldKey(data.nodeId, data.blockIndex);
    switch (data.touchType) {
        case TouchType::Down: {
            const float timingError = std::fabs(data.blockOffset - judgeLineOffset);
            const TouchJudgeResult result{TouchJudgeType::Right, GradePress(timingError), 0, data.blockLength};
            // A block of one division is finished by its press and leaves no record.
            if (data.blockLength > 1.0f) {
                // A new press on the same block replaces what an earlier hold left behind.
                resultRecord[key] = result;
                pressRecord[key] = 1;
            }
            return result;
        }
        case TouchType::Stay: {
            auto stored = resultRecord.find(key);
            auto count = pressRecord.find(key);
            if (stored == resultRecord.end() || count == pressRecord.end()) return TouchJudgeResult{};
            const int32_t credited = count->second;
            TouchJudgeResult result = stored->second;
            // With length 3 the count starts at 1: distance 1.5 raises it to 2, 2.5 to 3, and at
            // 3.5 both records are dropped. One call gives at most one credit, however far the
            // finger moved.
            if (data.pressDistance + 0.5f < static_cast<float>(credited + 1)) {
                result.type = TouchJudgeType::Undefine;  // nothing to credit this frame
                return result;
            }
            if (credited + 1 > static_cast<int32_t>(std::floor(data.blockLength))) {
                result.type = TouchJudgeType::Undefine;  // fully credited
                resultRecord.erase(stored);
                pressRecord.erase(count);
                return result;
            }
            count->second = credited + 1;
            // The count before the raise, so the first credit after the press carries 1; the
            // quality is still the press's.
            result.judgeLength = credited;
            return result;
        }
        case TouchType::Up:
        default: {
            TouchJudgeType type = TouchJudgeType::Undefine;
            auto count = pressRecord.find(key);
            if (count != pressRecord.end()) {
                // Length 3 lifted at count 2 is a Break; at count 3 it is not.
                if (count->second < static_cast<int32_t>(std::floor(data.blockLength))) type = TouchJudgeType::Break;
                pressRecord.erase(count);
            }
            resultRecord.erase(key);
            return TouchJudgeResult{type, TouchJudgeQuality::Undefine, 0, 0.0f};
        }
    }
}

}  // namespace game
