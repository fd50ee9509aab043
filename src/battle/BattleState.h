#pragma once
// The battle's states, and which of them a command may leave for the state it asks for.
#include <cstdint>

namespace game {

enum class BattleState : int32_t {
    Default = 0,
    Init = 1,
    Prepare = 2,
    Start = 3,
    ReStart = 4,
    EndToStart = 5,
    Run = 6,
    Error = 7,
    Miss = 8,
    Relive = 9,
    Die = 10,
    Finish = 11,
    End = 12,
    MusicEnd = 13,
    Pause = 14,
    Guide_Start = 15,
    Guide_GoalComplete = 16,
};

const char* BattleStateName(BattleState state);

// Whether a command may move the battle from `from` to `to`. Commands arrive from detectors that keep
// running after the battle has moved on (the timeline keeps checking while a miss rolls the field back;
// two wrong presses in one frame post two errors), so a command only takes effect from the states that
// lead to its state: Start from Prepare and ReStart; Error and Miss from Run, MusicEnd and Start;
// EndToStart from Run and MusicEnd; Relive and End from Die.
bool IsCmdStateChangeAllowed(BattleState from, BattleState to);

}  // namespace game
