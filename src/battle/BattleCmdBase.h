#pragma once
// A battle command: a small object that carries its arguments and knows how to carry itself out.
// Detectors post commands instead of calling the parts that react; the queue runs them when the battle
// controller pumps it, important ones first.
#include <cstdint>

namespace game {

class IBattleCmdContext;

enum class BattleCmdLevel : int32_t { Normal = 0, Important = 1 };

class BattleCmdBase {
public:
    virtual ~BattleCmdBase() = default;
    BattleCmdBase(const BattleCmdBase&) = delete;
    BattleCmdBase& operator=(const BattleCmdBase&) = delete;

    virtual void Excute() = 0;

    bool Invalid = false;  // a cancelled command is dropped unexecuted
    float ExcTime() const { return excTime; }
    BattleCmdLevel Level() const { return level; }

protected:
    // The earliest execution time is the engine's frame time now plus the delay.
    BattleCmdBase(IBattleCmdContext& context, float delay, BattleCmdLevel level);

    IBattleCmdContext& context;

private:
    float excTime;
    BattleCmdLevel level;
};

}  // namespace game
