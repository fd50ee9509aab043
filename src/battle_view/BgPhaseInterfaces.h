#pragma once
// What the battle background's components answer to: the start of the battle, phase changes and
// beats. The background manager finds every component below the background that implements them.
#include <cstdint>

namespace game {

class IBattleStartInit {
public:
    virtual ~IBattleStartInit() = default;
    virtual void OnBattleStart() = 0;
    virtual void OnBattleEndToStart() {}
};

class IPhaseChange {
public:
    virtual ~IPhaseChange() = default;
    virtual void ChangePhase(int32_t phase) = 0;
};

class IBeatEffect {
public:
    virtual ~IBeatEffect() = default;
    virtual void MoveNext(int32_t level) = 0;
};

}  // namespace game
