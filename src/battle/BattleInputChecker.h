#pragma once
// Reads the engine's touches of the frame and posts one touch command per touch: a finger that went
// down is a press, a finger that stays (moved or not) a hold, a finger lifted or cancelled a release.
namespace game {

class BattleCmdManager;

class BattleInputChecker {
public:
    explicit BattleInputChecker(BattleCmdManager& cmdManager) : cmd(cmdManager) {}

    void Update();

private:
    BattleCmdManager& cmd;
};

}  // namespace game
