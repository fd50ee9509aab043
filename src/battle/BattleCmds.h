/*
 * Gives each battle command its own class by joining an argument record to an Excute override. The
 * factory builds them through the constructor they all inherit from BattleCmdWithArgs, and the
 * queue then handles them purely as BattleCmdBase. The athletics and practice variants are
 * siblings of the normal commands, not subclasses, so removing queued commands by a normal type
 * does not match a variant.
 */
#pragma once
// The command catalogue. Flow commands move the battle between states, touch commands carry a touch
// through judging and scoring, node commands tell the tile visuals and the background what the
// timeline saw. Each stores its argument record (GetArgs) and runs in Excute().
#include <utility>

#include "battle/BattleCmdArgs.h"
#include "battle/BattleCmdBase.h"

namespace game {

// Shared base that stores the record by value, so a delayed command does not depend on its
// poster's data staying alive.
template <class Args>
class BattleCmdWithArgs : public BattleCmdBase {
public:
    using ArgsType = Args;
    // Every command inherits this constructor, and the factory's Make calls it with exactly this
    // parameter order; a change here affects all of them.
    BattleCmdWithArgs(IBattleCmdContext& ctx, Args cmdArgs, float delay, BattleCmdLevel cmdLevel)
        : BattleCmdBase(ctx, delay, cmdLevel), args(std::move(cmdArgs)) {}

    const Args& GetArgs() const { return args; }

protected:
    // Outsiders get the record read-only through GetArgs, while a command may modify its own copy
    // when it runs.
    Args args;
};


// Flow (BattleFlowCmds.cpp).
class BattleStartCmd : public BattleCmdWithArgs<BattleStartArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Built by the normal and practice factories; athletics substitutes its own start command.
    void Excute() override;
};
class BattleContinueCmd : public BattleCmdWithArgs<BattleContinueArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleFinishCmd : public BattleCmdWithArgs<BattleFinishArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Built by the normal and athletics factories; practice substitutes its own.
    void Excute() override;
};
class BattleDieCmd : public BattleCmdWithArgs<BattleDieArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Practice does not replace this one, so a die command posted in that mode would be this
    // class.
    void Excute() override;
};
class BattleReliveCmd : public BattleCmdWithArgs<BattleReliveArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleEndCmd : public BattleCmdWithArgs<BattleEndArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleStartCmd_Athletics : public BattleCmdWithArgs<BattleStartArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Takes the same BattleStartArgs as the normal start, so posters need not know the mode.
    void Excute() override;
};
class BattleDieCmd_Athletics : public BattleCmdWithArgs<BattleDieArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};

// Touches (BattleTouchCmds.cpp).
class BattleTouchCmd : public BattleCmdWithArgs<BattleTouchArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // It runs at a later queue Update than the touch itself, which is why its record can carry the
    // head line's position from the moment of the touch.
    void Excute() override;
};
class BattleTouchRightCmd : public BattleCmdWithArgs<BattleTouchRightArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleTouchErrorCmd : public BattleCmdWithArgs<BattleTouchErrorArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Replaced in practice battles by BattleTouchErrorCmd_Practice, which takes the same record.
    void Excute() override;
};
class BattleTouchCompleteCmd : public BattleCmdWithArgs<BattleTouchCompleteArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleForceTouchUpCmd : public BattleCmdWithArgs<BattleForceTouchUpArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};

// Tiles and background (BattleNodeCmds.cpp).
class BattleLoadNodeCmd : public BattleCmdWithArgs<BattleLoadNodeArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleMoveCmd : public BattleCmdWithArgs<BattleMoveArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Owns its list of tile heights, which therefore stays as it was when posted, even if the
    // tiles move on before it runs.
    void Excute() override;
};
class BattleDestroyNodeCmd : public BattleCmdWithArgs<BattleDestroyNodeArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleMissCmd : public BattleCmdWithArgs<BattleMissArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // One command covers one node, with all its missed block indexes in a list.
    void Excute() override;
};
class BattlePhaseChangeCmd : public BattleCmdWithArgs<BattlePhasesChangeArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};

// Practice (BattlePracticeCmds.cpp): no failing, one pass.
class BattleTouchErrorCmd_Practice : public BattleCmdWithArgs<BattleTouchErrorArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Cancelling queued touch errors by type in practice must name this class, since
    // BattleTouchErrorCmd does not match it.
    void Excute() override;
};
class BattleMissCmd_Practice : public BattleCmdWithArgs<BattleMissArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    void Excute() override;
};
class BattleFinishCmd_Practice : public BattleCmdWithArgs<BattleFinishArgs> {
public:
    using BattleCmdWithArgs::BattleCmdWithArgs;
    // Carries an empty record, like the normal finish; only the class tells the queue which
    // behaviour to run.
    void Excute() override;
};

}  // namespace game
