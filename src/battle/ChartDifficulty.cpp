/*
 * Places each counted tile in seconds through its own phase's base beat and keeps the earliest
 * start and latest end, so tile order does not matter.
 */
#include "battle/ChartDifficulty.h"

#include <algorithm>

namespace game {

float TilesPerSecond(const VexaBattleData& chart) {
    // Written as a negation so that NaN is refused too.
    if (chart.sampleRate <= 0 || !(chart.samplePerBeat > 0.0f)) return 0.0f;
    double first = 0, last = 0;  // seconds
    long tiles = 0;
    for (const auto& phase : chart.phases) {
        // 22050 samples per beat, base beat 0.5 and 44100 samples per second give 0.25 seconds.
        const double division = static_cast<double>(chart.samplePerBeat) * phase->baseBeat / chart.sampleRate;
        for (const auto& node : phase->nodes) {
            if (node->type == PlayNodeType::Start || node->blocks.empty()) continue;
            const double start = (phase->start + node->Start()) * division, end = (phase->start + node->End()) * division;
            first = tiles == 0 ? start : std::min(first, start);
            last = tiles == 0 ? end : std::max(last, end);
            ++tiles;
        }
    }
    return tiles > 0 && last > first ? static_cast<float>(static_cast<double>(tiles) / (last - first)) : 0.0f;
}

}  // namespace game
