#pragma once
// The chart loader's common part: the lane pickers. They keep the current lane order in randomList and
// remember in lastRandomCount how many of its leading lanes the previously placed tile occupies, so the
// next tile never shares a lane with the one before it.
#include <array>
#include <memory>

#include "battle/IBattleRandom.h"
#include "battle/VexaBattleData.h"

namespace game {

class IBattleConfigLoader {
public:
    using LaneOrder = std::array<int, 4>;

    explicit IBattleConfigLoader(IBattleRandom& random) : random_(random) {}
    virtual ~IBattleConfigLoader() = default;
    IBattleConfigLoader(const IBattleConfigLoader&) = delete;
    IBattleConfigLoader& operator=(const IBattleConfigLoader&) = delete;

    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    // The finished chart; null when the loader could not make one.
    virtual std::shared_ptr<VexaBattleData> GetBattleData() = 0;
    virtual void Dispose() = 0;

    const LaneOrder& GetRandomList() const { return randomList; }
    int GetLastRandomCount() const { return lastRandomCount; }

protected:
    void ResetRandom();
    // randomCount distinct lanes, none occupied by the previous tile; they are the first randomCount
    // entries of the returned order. Throws "占位冲突！" when not enough lanes are free.
    LaneOrder& GetRandom(int randomCount);
    // The two lanes of a double tile, {0, 2} or {1, 3}, in entries 0 and 1. Throws "双黑占位冲突："
    // with the count when more than two lanes are occupied.
    LaneOrder& GetDoubleRandom();
    // An edge lane (0 or 3) away from the previous tile's lanes, in entry 0.
    LaneOrder& GetAccompanyRandom();

    LaneOrder randomList{0, 1, 2, 3};
    int lastRandomCount = 0;

private:
    IBattleRandom& random_;
};

}  // namespace game
