#include "battle/BattleCmds.h"
#include "battle/BattleScoreCollector.h"
#include "battle/IBattleCmdContext.h"

namespace game {

void BattleLoadNodeCmd::Excute() {
    if (IBattleCmdEffectManager* effects = context.EffectManager()) effects->SetNodeDisplay(args.nodeId);
}

void BattleMoveCmd::Excute() {
    if (IBattleCmdEffectManager* effects = context.EffectManager()) effects->SetMove(args.moveNodeDatas);
}

void BattleDestroyNodeCmd::Excute() {
    if (IBattleCmdEffectManager* effects = context.EffectManager()) effects->SetNodeDisappear(args.nodeId);
}

void BattleMissCmd::Excute() {
    // The timeline keeps checking while a miss rolls the field back; a second miss must not restart
    // the sequence (and replay the failure chord).
    if (!IsCmdStateChangeAllowed(context.GetState(), BattleState::Miss)) return;
    if (IBattleCmdRunController* run = context.RunController()) run->ClearTouchNode(true);
    if (BattleScoreCollector* score = context.ScoreCollector()) score->accuracy.AddMiss();
    if (IBattleCmdEffectManager* effects = context.EffectManager()) effects->SetMissEffect(args.nodeId, args.missBlockIndexList);
    context.SwitchState(BattleState::Miss);
}

void BattlePhaseChangeCmd::Excute() {
    if (IBattleCmdBackground* background = context.BgManager()) background->ChangePhase(args.phase);
}

}  // namespace game
