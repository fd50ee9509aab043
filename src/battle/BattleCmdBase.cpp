/*
 * Fixes a command's due time once, at construction, from the context's clock.
 */
#include "battle/BattleCmdBase.h"

#include "battle/IBattleCmdContext.h"

namespace game {

BattleCmdBase::BattleCmdBase(IBattleCmdContext& ctx, float delay, BattleCmdLevel cmdLevel)
    : context(ctx), excTime(ctx.GetTime() + delay), level(cmdLevel) {}

}  // namespace game
