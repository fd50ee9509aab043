/*
 * Defines the Create methods of the normal, athletics and practice factories. Each one is stamped
 * out by a macro that moves its argument record into Make, which builds the concrete command and
 * hands it back as an owning base pointer. Nothing is queued here; the caller must pass the result
 * to the command queue.
 */
#include "battle/BattleCmdFactory.h"

#include "battle/BattleCmds.h"

namespace game {
namespace {

// Cmd cannot be deduced from ArgsType, so callers name it explicitly. Taking the record type from
// the command makes a pairing with an unrelated record fail to compile.
template <class Cmd>
BattleCmdFactory::CmdPtr Make(IBattleCmdContext& context, typename Cmd::ArgsType args, float delay, BattleCmdLevel level) {
    // The delay starts counting here, because the command's constructor reads the clock.
    return std::make_unique<Cmd>(context, std::move(args), delay, level);
}

}  // namespace

// A macro is used because the method name itself varies, which a template cannot express. With
// BattleCmdFactory, CreateMissCmd, BattleMissCmd and BattleMissArgs it defines
// BattleCmdFactory::CreateMissCmd returning Make<BattleMissCmd>(...).
#define TILES_FACTORY_CREATE(Factory, Method, Cmd, Args)                                        \
    BattleCmdFactory::CmdPtr Factory::Method(Args args, float delay, BattleCmdLevel level) {    \
        return Make<Cmd>(context, std::move(args), delay, level);                               \
    }

// A new command needs a declaration in the factory class and one line here. The mode factories
// list only what they replace and inherit the rest, so a practice battle still gets the normal
// start command.
TILES_FACTORY_CREATE(BattleCmdFactory, CreateContinueCmd, BattleContinueCmd, BattleContinueArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateDestroyCmd, BattleDestroyNodeCmd, BattleDestroyNodeArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateDieCmd, BattleDieCmd, BattleDieArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateEndCmd, BattleEndCmd, BattleEndArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateFinishCmd, BattleFinishCmd, BattleFinishArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateForceTouchUpCmd, BattleForceTouchUpCmd, BattleForceTouchUpArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateLoadNodeCmd, BattleLoadNodeCmd, BattleLoadNodeArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateMissCmd, BattleMissCmd, BattleMissArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateMoveCmd, BattleMoveCmd, BattleMoveArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreatePhaseChangeCmd, BattlePhaseChangeCmd, BattlePhasesChangeArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateReliveCmd, BattleReliveCmd, BattleReliveArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateStartCmd, BattleStartCmd, BattleStartArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateTouchCmd, BattleTouchCmd, BattleTouchArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateTouchCompleteCmd, BattleTouchCompleteCmd, BattleTouchCompleteArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateTouchErrorCmd, BattleTouchErrorCmd, BattleTouchErrorArgs)
TILES_FACTORY_CREATE(BattleCmdFactory, CreateTouchRightCmd, BattleTouchRightCmd, BattleTouchRightArgs)

TILES_FACTORY_CREATE(BattleCmdFactory_Athletics, CreateStartCmd, BattleStartCmd_Athletics, BattleStartArgs)
TILES_FACTORY_CREATE(BattleCmdFactory_Athletics, CreateDieCmd, BattleDieCmd_Athletics, BattleDieArgs)

TILES_FACTORY_CREATE(BattleCmdFactory_Practice, CreateTouchErrorCmd, BattleTouchErrorCmd_Practice, BattleTouchErrorArgs)
TILES_FACTORY_CREATE(BattleCmdFactory_Practice, CreateMissCmd, BattleMissCmd_Practice, BattleMissArgs)
TILES_FACTORY_CREATE(BattleCmdFactory_Practice, CreateFinishCmd, BattleFinishCmd_Practice, BattleFinishArgs)

#undef TILES_FACTORY_CREATE

}  // namespace game
