#pragma once
// Turns judged touches into points and keeps the combo, publishing both in the data monitor under
// "Score" and "Combo" whenever they are set. Only touches at or better than the break boundary keep
// the combo growing; a weaker press breaks it, while a hold's later credits can only add to it.
#include <cstdint>
#include <vector>

#include "battle/BattleAccuracy.h"
#include "battle/BattleTouchTypes.h"
#include "battle/ScoreJudgeRow.h"

namespace game {

struct ScoreCalcData {
    TouchJudgeType judgeType = TouchJudgeType::Undefine;
    TouchJudgeQuality judgeQuality = TouchJudgeQuality::Undefine;
    int32_t nodeId = 0;  // carried for whoever wants to know which tile scored
};

class BattleScoreCollector {
public:
    explicit BattleScoreCollector(std::vector<ScoreJudgeRow> rows);
    // Reads the rows from the table service.
    BattleScoreCollector();

    void Init(int32_t breakBoundary, int32_t baseScore);

    int32_t Score() const { return score; }
    void SetScore(int32_t value);
    int32_t Combo() const { return combo; }
    void SetCombo(int32_t value);

    // boundaryBreak is true for a press, false for a hold credit or a release.
    void TouchScoreCalc(const ScoreCalcData& data, bool boundaryBreak);

    // The scorePercent of the row with that id; 0 without such a row.
    float GetQualityFactor(TouchJudgeQuality quality) const;
    // Nearest whole number, halves to even (0.5 → 0, 1.5 → 2, 2.5 → 2).
    static int32_t GetIntScore(float value);

    int32_t BaseScore() const { return baseScore; }
    int32_t BreakBoundary() const { return breakBoundary; }

    // The run's accuracy figures; the collector counts broken holds and the longest combo itself,
    // the touch, miss and error commands add the rest. Reset with the score at battle start.
    BattleAccuracy accuracy;

private:
    std::vector<ScoreJudgeRow> judgeData;
    int32_t baseScore = 1;
    int32_t breakBoundary = 1;
    int32_t score = 0;
    int32_t combo = 0;
};

// The medal curve: one star per third of the first pass, the first crown a third into the second
// pass, the second at its end, the third at the end of the third pass; beyond that the value keeps
// growing by one per pass. The normal play mode keeps one of these and calls SetProcess every frame.
class BattleMedalProcess {
public:
    static constexpr float CROWN_PROCESS = 1.3333334f;  // 4/3 as a float

    // The unfloored medal value m for p = loops + progress.
    static float MedalValue(float p);

    // Publishes "BattleProcess" (p), "BattleMedal" (floor m) and "BattleMedalPercent" (m / 6).
    void SetProcess(float process);

    int32_t medal = 0;
    int32_t loopCount = 0;
};

}  // namespace game
