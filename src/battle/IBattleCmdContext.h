#pragma once
// What the battle commands reach when they run. The battle controller implements IBattleCmdContext
// and hands out its collaborators through it; each collaborator is seen by the commands only through
// the narrow interface below, so the commands can run against test doubles and the presentation layer
// can implement them without the commands knowing its classes. A collaborator that is absent (null)
// is skipped by the commands.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/BattleCmdArgs.h"
#include "battle/BattleState.h"
#include "battle/BattleTouchTypes.h"

namespace game {

class BattleCmdManager;
class BattleScoreCollector;

// The run controller's touch half, as the touch and error commands use it.
class IBattleCmdRunController {
public:
    virtual ~IBattleCmdRunController() = default;
    virtual void TouchCalc(TouchType touchType, BattleVector2 normalizePos, int32_t touchId) = 0;
    // The same touch placed against the head line where it stood when the touch happened.
    virtual void TouchCalcAt(TouchType touchType, BattleVector2 normalizePos, int32_t touchId, double touchHeadLine) {
        TouchCalc(touchType, normalizePos, touchId);
    }
    // Drops every touch record, posting force-release commands when sendCmd.
    virtual void ClearTouchNode(bool sendCmd) = 0;
    // A run that cannot fail lets a missed head tile go by: completes it by force so the next tile
    // becomes the head. False (and nothing done) unless nodeId is the head tile.
    virtual bool PassMissedNode(int32_t nodeId) { return false; }
};

// The tile-visuals manager.
class IBattleCmdEffectManager {
public:
    virtual ~IBattleCmdEffectManager() = default;
    virtual void SetNodeDisplay(int32_t id) = 0;
    virtual void SetNodeDisappear(int32_t id) = 0;
    virtual void SetMove(const std::vector<BattleNodeMoveData>& moveNodeDatas) = 0;
    virtual void SetPressDownEffect(int32_t id, const BattleEffectInputData& data) = 0;
    virtual void SetPressEffect(int32_t id, const BattleEffectInputData& data) = 0;
    virtual void SetPressUpEffect(int32_t id, const BattleEffectInputData& data) = 0;
    virtual void SetForceUpEffect(int32_t id) = 0;
    virtual void CloseStartEffect(int32_t id) = 0;
    virtual void SetMissEffect(int32_t id, const std::vector<int32_t>& blockIndexs) = 0;
    virtual void SetErrorEffectTrans(int32_t id, int32_t touchTrack, float touchBeatDiv) = 0;
};

// The background manager.
class IBattleCmdBackground {
public:
    virtual ~IBattleCmdBackground() = default;
    virtual void ChangePhase(int32_t phase) = 0;
    virtual void SetBeatEffect(int32_t nodeId, float judgeLength, int32_t combo) = 0;
};

// The open window "BattleUI".
class IBattleUIWindow {
public:
    virtual ~IBattleUIWindow() = default;
    virtual void ShowEndlessTip() = 0;
    virtual void OnRelive() = 0;
    virtual void OnRestart() = 0;
};

// The open window "BattleScoreUI".
class IBattleScoreUIWindow {
public:
    virtual ~IBattleScoreUIWindow() = default;
    virtual void SetTouchJudgeImage(int32_t qualityId) = 0;
};

// The window manager, as far as the commands use it.
class IBattleCmdWindows {
public:
    virtual ~IBattleCmdWindows() = default;
    virtual void Open(const std::string& name) = 0;
    virtual void Close(const std::string& name) = 0;
    // The open window of that kind, or null when it is not open.
    virtual IBattleUIWindow* GetBattleUI() = 0;
    virtual IBattleScoreUIWindow* GetBattleScoreUI() = 0;
};

class IBattleCmdContext {
public:
    virtual ~IBattleCmdContext() = default;

    // The engine's time of the current frame, in seconds (what ExcTime is measured against).
    virtual float GetTime() const = 0;

    virtual BattleState GetState() const = 0;
    virtual void SwitchState(BattleState state) = 0;

    virtual BattleCmdManager* CMDManager() = 0;
    virtual IBattleCmdRunController* RunController() = 0;
    virtual IBattleCmdEffectManager* EffectManager() = 0;
    virtual IBattleCmdBackground* BgManager() = 0;
    virtual BattleScoreCollector* ScoreCollector() = 0;
    virtual IBattleCmdWindows* Windows() = 0;
};

}  // namespace game
