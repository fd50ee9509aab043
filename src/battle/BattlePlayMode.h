#pragma once
// A play mode: the strategy through which one kind of game decides what happens around the battle
// core (windows, what starts the song, how progress turns into medals, what is stored at the end).
// The battle controller calls it at fixed points of its state machine; every hook does nothing unless
// a mode overrides it.
#include <cstdint>

#include "battle/BattleState.h"
#include "battle/VexaBattleData.h"

namespace game {

class BattlePlayMode {
public:
    virtual ~BattlePlayMode() = default;

    virtual void OnCreate(int32_t musicId) {}
    // May edit the chart (the normal mode puts the start tile in front).
    virtual void OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) {}
    virtual void OnEndToStartInit(VexaBattleData& battleData, int32_t loopCount) {}
    virtual void OnStart() {}
    virtual void OnEnd() {}
    virtual void OnPause(bool isPause, BattleState state) {}
    virtual void OnAddSpeed(float curSpeed) {}
    virtual void OnRelive(int32_t reliveCount) {}
    virtual void PrepareBehaviour(float dt) {}
    virtual void RunBehaviour(float dt, float db) {}
    // Every frame while the battle is dead and waits for an answer to the revive offer.
    virtual void DieBehaviour(float dt) {}
};

}  // namespace game
