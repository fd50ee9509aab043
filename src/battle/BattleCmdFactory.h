#pragma once
// Creates every battle command. A play mode can swap single commands by deriving a factory
// (BattleCmdFactory_Athletics). Each call takes the argument record, a delay in seconds and a level,
// and returns a new command; commands are never pooled.
#include <memory>

#include "battle/BattleCmdArgs.h"
#include "battle/BattleCmdBase.h"

namespace game {

class BattleCmdFactory {
public:
    using CmdPtr = std::unique_ptr<BattleCmdBase>;

    explicit BattleCmdFactory(IBattleCmdContext& ctx) : context(ctx) {}
    virtual ~BattleCmdFactory() = default;
    BattleCmdFactory(const BattleCmdFactory&) = delete;
    BattleCmdFactory& operator=(const BattleCmdFactory&) = delete;

    virtual CmdPtr CreateContinueCmd(BattleContinueArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateDestroyCmd(BattleDestroyNodeArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateDieCmd(BattleDieArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateEndCmd(BattleEndArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateFinishCmd(BattleFinishArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateForceTouchUpCmd(BattleForceTouchUpArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateLoadNodeCmd(BattleLoadNodeArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateMissCmd(BattleMissArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateMoveCmd(BattleMoveArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreatePhaseChangeCmd(BattlePhasesChangeArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateReliveCmd(BattleReliveArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateStartCmd(BattleStartArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateTouchCmd(BattleTouchArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateTouchCompleteCmd(BattleTouchCompleteArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateTouchErrorCmd(BattleTouchErrorArgs args, float delay, BattleCmdLevel level);
    virtual CmdPtr CreateTouchRightCmd(BattleTouchRightArgs args, float delay, BattleCmdLevel level);

protected:
    IBattleCmdContext& context;
};

// The athletics mode starts without the normal start behaviour and offers no revive.
class BattleCmdFactory_Athletics : public BattleCmdFactory {
public:
    using BattleCmdFactory::BattleCmdFactory;
    CmdPtr CreateStartCmd(BattleStartArgs args, float delay, BattleCmdLevel level) override;
    CmdPtr CreateDieCmd(BattleDieArgs args, float delay, BattleCmdLevel level) override;
};

// Practice cannot fail: a wrong touch or a missed tile is shown and counted and the run goes on, and
// the end of the song ends the run instead of starting it over faster.
class BattleCmdFactory_Practice : public BattleCmdFactory {
public:
    using BattleCmdFactory::BattleCmdFactory;
    CmdPtr CreateTouchErrorCmd(BattleTouchErrorArgs args, float delay, BattleCmdLevel level) override;
    CmdPtr CreateMissCmd(BattleMissArgs args, float delay, BattleCmdLevel level) override;
    CmdPtr CreateFinishCmd(BattleFinishArgs args, float delay, BattleCmdLevel level) override;
};

}  // namespace game
