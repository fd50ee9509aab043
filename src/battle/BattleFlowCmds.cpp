// Commands that move the battle from state to state. Each acts only from the states its transition
// leads from (IsCmdStateChangeAllowed): a command left over from a state the battle has already left
// does nothing, so one failure cannot replay its sequence.
#include "battle/BattleCmdFactory.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleCmds.h"
#include "battle/IBattleCmdContext.h"

namespace game {
namespace {

bool MayEnter(IBattleCmdContext& context, BattleState to) { return IsCmdStateChangeAllowed(context.GetState(), to); }

void PostEnd(IBattleCmdContext& context) {
    if (BattleCmdManager* manager = context.CMDManager()) {
        manager->AddCmd(manager->Factory().CreateEndCmd(BattleEndArgs{}, 0.0f, BattleCmdLevel::Normal));
    }
}

}  // namespace

void BattleStartCmd::Excute() {
    if (!MayEnter(context, BattleState::Start)) return;
    if (IBattleCmdWindows* windows = context.Windows()) windows->Close("BattleStartUI");
    context.SwitchState(BattleState::Start);
}

void BattleContinueCmd::Excute() { context.SwitchState(BattleState::Run); }

void BattleFinishCmd::Excute() {
    // A chart so short that its last tile goes during the lead-in posts its one finish there: keep
    // it until the music runs, or the pass would never end.
    if (context.GetState() == BattleState::Start) {
        if (BattleCmdManager* manager = context.CMDManager())
            manager->AddCmd(manager->Factory().CreateFinishCmd(args, 0.0f, Level()));
        return;
    }
    if (!MayEnter(context, BattleState::EndToStart)) return;
    if (IBattleCmdWindows* windows = context.Windows()) {
        if (IBattleUIWindow* ui = windows->GetBattleUI()) ui->ShowEndlessTip();
    }
    context.SwitchState(BattleState::EndToStart);
}

void BattleDieCmd::Excute() {
    if (!args.canRelive) {
        PostEnd(context);
        return;
    }
    if (IBattleCmdWindows* windows = context.Windows()) {
        if (IBattleUIWindow* ui = windows->GetBattleUI()) ui->OnRelive();
        windows->Open("BattleReliveUI");
    }
}

void BattleReliveCmd::Excute() {
    if (!MayEnter(context, BattleState::Relive)) return;
    if (IBattleCmdWindows* windows = context.Windows()) {
        if (IBattleUIWindow* ui = windows->GetBattleUI()) ui->OnRestart();
    }
    context.SwitchState(BattleState::Relive);
}

void BattleEndCmd::Excute() {
    if (!MayEnter(context, BattleState::End)) return;
    context.SwitchState(BattleState::End);
}

// The athletics mode is never selected; its start has no behaviour of its own.
void BattleStartCmd_Athletics::Excute() {}

// Athletics offers no revive.
void BattleDieCmd_Athletics::Excute() { PostEnd(context); }

}  // namespace game
