/*
 * Gives each battle state a printable name and decides whether a command may move the battle from
 * one state to another. Both functions only answer; neither switches anything.
 */
#include "battle/BattleState.h"

namespace game {

const char* BattleStateName(BattleState state) {
    switch (state) {
        case BattleState::Default: return "Default";
        case BattleState::Init: return "Init";
        case BattleState::Prepare: return "Prepare";
        case BattleState::Start: return "Start";
        case BattleState::ReStart: return "ReStart";
        case BattleState::EndToStart: return "EndToStart";
        case BattleState::Run: return "Run";
        case BattleState::Error: return "Error";
        case BattleState::Miss: return "Miss";
        case BattleState::Relive: return "Relive";
        case BattleState::Die: return "Die";
        case BattleState::Finish: return "Finish";
        case BattleState::End: return "End";
        case BattleState::MusicEnd: return "MusicEnd";
        case BattleState::Pause: return "Pause";
        case BattleState::Guide_Start: return "Guide_Start";
        case BattleState::Guide_GoalComplete: return "Guide_GoalComplete";
    }
    // Reached only by a value outside the enumerators, so the result is never null. Leaving
    // default out of the switch lets compilers warn when a new state has no name.
    return "Default";
}

bool IsCmdStateChangeAllowed(BattleState from, BattleState to) {
    switch (to) {
        case BattleState::Start:
            return from == BattleState::Prepare || from == BattleState::ReStart;
        case BattleState::Error:
        case BattleState::Miss:
            // Start is accepted as well, so a mistake can count before the battle has reached Run.
            // From Pause or Die both are refused.
            return from == BattleState::Run || from == BattleState::MusicEnd || from == BattleState::Start;
        case BattleState::EndToStart:
            return from == BattleState::Run || from == BattleState::MusicEnd;
        case BattleState::Relive:
        case BattleState::End:
            return from == BattleState::Die;
        // A state added later lands here and is allowed from anywhere until it gets its own case.
        default:
            // No command asks for the other states (BattleContinueCmd's Run is not posted by the battle
            // and keeps its unconditional switch).
            return true;
    }
}

}  // namespace game
