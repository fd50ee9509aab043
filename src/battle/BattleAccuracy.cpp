/*
 * Gathers the raw tallies of a battle and turns them into figures and JSON. Presses add to the
 * quality counts, the factor sum and the offset list; Summary derives the percentages and spreads
 * from these on each call and changes nothing, so it can be asked for in mid-battle.
 * WriteAccuracyJson and ReadAccuracyJson use the same keys, and both take the count names from
 * QualityCountName.
 */
#include "battle/BattleAccuracy.h"

#include <cmath>

namespace game {

void BattleAccuracy::AddPress(TouchJudgeQuality quality, float factor, double offsetMs) {
    // Quality values 1 to 4 map to slots 0 to 3. Any other value returns before a tally is
    // touched, so counts, factor sum and offsets stay in step.
    const int index = static_cast<int>(quality) - 1;
    if (index < 0 || index >= 4) return;
    ++perQuality[static_cast<size_t>(index)];
    factorSum += static_cast<double>(factor);
    offsets.push_back(offsetMs);
}

BattleAccuracySummary BattleAccuracy::Summary() const {
    BattleAccuracySummary s;
    s.perQuality = perQuality;
    s.misses = misses;
    s.errors = errors;
    s.breaks = breaks;
    s.longestCombo = longestCombo;
    const int32_t judged = s.Judged();
    // Misses enlarge the divisor but add no factor; errors and breaks do not enter at all. Two
    // presses with factors 1.0 and 0.5 plus one miss give 100 * 1.5 / 3 = 50.
    if (judged > 0) s.accuracy = 100.0 * factorSum / static_cast<double>(judged);
    if (!offsets.empty()) {
        double sum = 0.0;
        for (double o : offsets) {
            sum += o;
            // An offset of exactly 0 counts as neither early nor late, so the two need not add up
            // to the number of presses.
            if (o < 0.0) ++s.early;
            if (o > 0.0) ++s.late;
        }
        const double n = static_cast<double>(offsets.size());
        s.offsetMeanMs = sum / n;
        double square = 0.0;
        // Needs a second pass because the mean must be known first. Offsets -10 and 30 have mean
        // 10, squares 400 + 400, and a deviation of sqrt(800 / 2) = 20.
        for (double o : offsets) square += (o - s.offsetMeanMs) * (o - s.offsetMeanMs);
        s.offsetSdMs = std::sqrt(square / n);
    }
    return s;
}

void WriteAccuracyJson(nlohmann::ordered_json& j, const BattleAccuracySummary& a) {
    auto round3 = [](double x) { return std::round(x * 1000.0) / 1000.0; };
    j["accuracy"] = round3(a.accuracy);
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (int i = 0; i < 4; ++i) counts[QualityCountName(i)] = a.perQuality[static_cast<size_t>(i)];
    counts["Miss"] = a.misses;
    counts["Error"] = a.errors;
    counts["Break"] = a.breaks;
    j["counts"] = counts;
    j["longestCombo"] = a.longestCombo;
    j["offsetMeanMs"] = round3(a.offsetMeanMs);
    j["offsetSdMs"] = round3(a.offsetSdMs);
    j["early"] = a.early;
    j["late"] = a.late;
}

bool ReadAccuracyJson(const nlohmann::json& j, BattleAccuracySummary& a) {
    if (!j.is_object()) return false;
    // Accepts integers only, so 3.0 is refused. Fields are stored as they are checked, and a false
    // result can leave the summary partly filled.
    auto whole = [&](const nlohmann::json& from, const char* key, int32_t& to) {
        auto it = from.find(key);
        if (it == from.end() || !it->is_number_integer()) return false;
        to = it->get<int32_t>();
        return true;
    };
    // Any JSON number will do here, since a whole value such as 100 may be written without a
    // fraction.
    auto real = [&](const char* key, double& to) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return false;
        to = it->get<double>();
        return true;
    };
    auto counts = j.find("counts");
    if (counts == j.end() || !counts->is_object()) return false;
    for (int i = 0; i < 4; ++i) {
        if (!whole(*counts, QualityCountName(i), a.perQuality[static_cast<size_t>(i)])) return false;
    }
    return whole(*counts, "Miss", a.misses) && whole(*counts, "Error", a.errors) && whole(*counts, "Break", a.breaks) &&
           whole(j, "longestCombo", a.longestCombo) && real("accuracy", a.accuracy) && real("offsetMeanMs", a.offsetMeanMs) &&
           real("offsetSdMs", a.offsetSdMs) && whole(j, "early", a.early) && whole(j, "late", a.late);
}

const char* QualityCountName(int index) {
    static const char* names[4] = {"Perfect", "Great", "Good", "NotBad"};
    return index >= 0 && index < 4 ? names[index] : "";
}

}  // namespace game
