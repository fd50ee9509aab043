#include "battle/IBattleRandom.h"

namespace game {

int SeededBattleRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the top sliver of the 32-bit range that would favour low values.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    uint32_t word = static_cast<uint32_t>(engine_());
    while (word > limit) word = static_cast<uint32_t>(engine_());
    return static_cast<int>(static_cast<int64_t>(minInclusive) + word % span);
}

float SeededBattleRandom::Value() {
    // 24 random bits fill a float's mantissa exactly, so the result stays below 1.
    return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace game
