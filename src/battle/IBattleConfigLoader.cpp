/*
 * Picks lanes for successive tiles so that each tile avoids the lanes of the one before. The
 * pickers share one state: randomList, a permutation of the four lanes, and lastRandomCount, the
 * number of leading entries now taken. Each picker reads that prefix, moves its own choice to the
 * front and updates the count, so the calls must follow tile order. ResetRandom starts over with
 * nothing taken.
 */
#include "battle/IBattleConfigLoader.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace game {

void IBattleConfigLoader::ResetRandom() {
    randomList = {0, 1, 2, 3};
    lastRandomCount = 0;
}

IBattleConfigLoader::LaneOrder& IBattleConfigLoader::GetRandom(int randomCount) {
    const int size = static_cast<int>(randomList.size());
    if (lastRandomCount + randomCount > size) throw std::runtime_error("占位冲突！");
    // Shuffle fresh lanes into the slots after the occupied ones...
    for (int k = 0; k < randomCount; ++k) {
        // Drawing from slot lastRandomCount + k onward skips both the occupied prefix and the
        // lanes already drawn, so the picks are distinct.
        const int j = random_.Range(lastRandomCount + k, size);
        std::swap(randomList[j], randomList[lastRandomCount + k]);
    }
    // ...then bring them to the front, where the caller reads them.
    if (lastRandomCount >= 1 && randomCount >= 1) {
        // With one lane taken and two wanted, {0, 1, 2, 3} becomes {1, 2, 0, 3}: the old lane 0
        // drops behind the new pair.
        for (int k = 0; k < randomCount; ++k) std::swap(randomList[k], randomList[k + lastRandomCount]);
    }
    lastRandomCount = randomCount;
    return randomList;
}

IBattleConfigLoader::LaneOrder& IBattleConfigLoader::GetDoubleRandom() {
    if (lastRandomCount == 2) {
        // After a double the next double takes the other pair.
        std::swap(randomList[0], randomList[2]);
        std::swap(randomList[1], randomList[3]);
        return randomList;
    }
    if (lastRandomCount > 2) throw std::runtime_error("双黑占位冲突：" + std::to_string(lastRandomCount));
    // With no lane taken, a random lane stands in as reference, which makes the two pairs equally
    // likely.
    const int reference = lastRandomCount == 1 ? randomList[0] : randomList[random_.Range(0, 4)];
    if (reference == 0 || reference == 2) {
        randomList = {1, 3, 2, 0};
    } else {
        randomList = {0, 2, 1, 3};
    }
    lastRandomCount = 2;
    return randomList;
}

IBattleConfigLoader::LaneOrder& IBattleConfigLoader::GetAccompanyRandom() {
    std::array<bool, 4> occupied{false, false, false, false};
    for (int k = 0; k < lastRandomCount && k < static_cast<int>(randomList.size()); ++k) {
        const int lane = randomList[k];
        if (lane >= 0 && lane < 4) occupied[lane] = true;
    }
    LaneOrder order;
    if (occupied[0]) {
        order = {3, 1, 0, 2};
    } else if (occupied[3]) {
        order = {0, 2, 3, 1};
    } else if (random_.Range(0, 2) == 0) {
        order = occupied[1] ? LaneOrder{3, 0, 1, 2} : LaneOrder{3, 1, 0, 2};
    } else {
        order = occupied[2] ? LaneOrder{0, 3, 2, 1} : LaneOrder{0, 2, 3, 1};
    }
    randomList = order;
    lastRandomCount = 1;
    return randomList;
}

}  // namespace game
