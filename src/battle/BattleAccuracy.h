#pragma once
// How accurately a run was played, beside the score: counts per quality and of misses, wrong touches
// and broken holds, the longest combo, the accuracy (mean score factor of every graded press, a miss
// counting 0) and the graded offsets (negative = early). Kept by the score collector for one battle;
// a revive or a new pass keeps it.
#include <array>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/BattleTouchTypes.h"

namespace game {

struct BattleAccuracySummary {
    std::array<int32_t, 4> perQuality{};  // Perfect, Great, Good, NotBad
    int32_t misses = 0;
    int32_t errors = 0;
    int32_t breaks = 0;
    int32_t longestCombo = 0;
    double accuracy = 0.0;  // percent, 0 when nothing was judged
    double offsetMeanMs = 0.0;
    double offsetSdMs = 0.0;  // population standard deviation
    int32_t early = 0;
    int32_t late = 0;

    int32_t Judged() const { return perQuality[0] + perQuality[1] + perQuality[2] + perQuality[3] + misses; }
};

class BattleAccuracy {
public:
    // A graded press: its quality, that quality's score factor and how late it was (ms, real time).
    void AddPress(TouchJudgeQuality quality, float factor, double offsetMs);
    void AddMiss() { ++misses; }
    void AddError() { ++errors; }
    void AddBreak() { ++breaks; }
    void NoteCombo(int32_t combo) {
        if (combo > longestCombo) longestCombo = combo;
    }
    void Reset() { *this = BattleAccuracy{}; }
    int32_t Misses() const { return misses; }
    int32_t Errors() const { return errors; }

    BattleAccuracySummary Summary() const;
    const std::vector<double>& Offsets() const { return offsets; }

private:
    std::array<int32_t, 4> perQuality{};
    int32_t misses = 0, errors = 0, breaks = 0, longestCombo = 0;
    double factorSum = 0.0;
    std::vector<double> offsets;
};

// The figures under the names results and history use: "accuracy" (percent), "counts",
// "longestCombo", "offsetMeanMs", "offsetSdMs", "early", "late"; values rounded to 0.001.
void WriteAccuracyJson(nlohmann::ordered_json& j, const BattleAccuracySummary& a);
// False when a field is missing or of the wrong kind.
bool ReadAccuracyJson(const nlohmann::json& j, BattleAccuracySummary& a);

// The names the counts go by in results and history ("Perfect" .. "NotBad").
const char* QualityCountName(int index);

}  // namespace game
