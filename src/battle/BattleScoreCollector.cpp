/*
 * Turns each judged touch into a combo change and then points, and turns progress through the
 * passes into a medal value. A touch runs through TouchScoreCalc, which settles the combo before
 * it adds to the score. Both go through their setters, so the stored value and the one in
 * DataMonitorCenter change together.
 */
#include "battle/BattleScoreCollector.h"

#include <cmath>

#include "app/DataMonitorCenter.h"

namespace game {

BattleScoreCollector::BattleScoreCollector(std::vector<ScoreJudgeRow> rows) : judgeData(std::move(rows)) {}

BattleScoreCollector::BattleScoreCollector() : BattleScoreCollector(ScoreJudgeRowsFromTableMgr()) {}

void BattleScoreCollector::Init(int32_t boundary, int32_t base) {
    breakBoundary = boundary;
    baseScore = base;
}

void BattleScoreCollector::SetScore(int32_t value) {
    score = value;
    DataMonitorCenter::Instance().Set("Score", static_cast<int>(value));
}

void BattleScoreCollector::SetCombo(int32_t value) {
    combo = value;
    accuracy.NoteCombo(value);
    DataMonitorCenter::Instance().Set("Combo", static_cast<int>(value));
}

float BattleScoreCollector::GetQualityFactor(TouchJudgeQuality quality) const {
    for (const ScoreJudgeRow& row : judgeData) {
        if (row.id == static_cast<int32_t>(quality)) return row.scorePercent;
    }
    return 0.0f;
}

int32_t BattleScoreCollector::GetIntScore(float value) {
    // nearbyint follows the default rounding mode, round-half-to-even.
    return static_cast<int32_t>(std::nearbyint(value));
}

void BattleScoreCollector::TouchScoreCalc(const ScoreCalcData& data, bool boundaryBreak) {
    // A broken hold ends the combo and returns early, so it earns no points and the score is not
    // republished.
    if (data.judgeType == TouchJudgeType::Break) {
        accuracy.AddBreak();
        SetCombo(0);
        return;
    }
    if (data.judgeType != TouchJudgeType::Right) return;
    if (static_cast<int32_t>(data.judgeQuality) <= breakBoundary) {
        SetCombo(combo + 1);
    } else if (boundaryBreak) {
        SetCombo(0);
    }
    // Each touch is rounded on its own before it is added. With baseScore 1, a factor of 0.8 gives
    // 1 point and 0.3 gives 0.
    const float points = GetQualityFactor(data.judgeQuality) * static_cast<float>(baseScore);
    SetScore(score + GetIntScore(points));
}

float BattleMedalProcess::MedalValue(float p) {
    if (p >= 0.0f && p <= CROWN_PROCESS) return 3.0f * p;
    // The pieces meet without a jump: p = 4/3 gives 4 and p = 2 gives 5.
    if (p <= 2.0f) return (p - CROWN_PROCESS) * 1.5f + 4.0f;
    return (p - 2.0f) + 5.0f;
}

void BattleMedalProcess::SetProcess(float process) {
    // loopCount must already count the finished passes. With loopCount 1 and process 0.5, p is
    // 1.5, m is 4.25 and medal is 4.
    const float p = static_cast<float>(loopCount) + process;
    DataMonitorCenter& monitor = DataMonitorCenter::Instance();
    monitor.Set("BattleProcess", p);
    const float m = MedalValue(p);
    medal = static_cast<int32_t>(std::floor(m));
    monitor.Set("BattleMedal", static_cast<int>(medal));
    monitor.Set("BattleMedalPercent", m / 6.0f);
}

}  // namespace game
