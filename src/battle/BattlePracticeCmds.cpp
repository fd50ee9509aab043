// The commands a practice run swaps in: it cannot fail, and it plays the song once.
#include "battle/BattleCmdFactory.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleCmds.h"
#include "battle/BattleScoreCollector.h"
#include "battle/IBattleCmdContext.h"

namespace game {
namespace {

// The states a failure could be entered from: a wrong touch or a miss means something only there.
bool Playing(BattleState state) { return state == BattleState::Run || state == BattleState::MusicEnd || state == BattleState::Start; }

}  // namespace

// Shown where it was made and counted; the combo breaks, the other fingers keep their holds and the
// run goes on.
void BattleTouchErrorCmd_Practice::Excute() {
    if (!Playing(context.GetState())) return;
    if (BattleScoreCollector* score = context.ScoreCollector()) {
        score->accuracy.AddError();
        score->SetCombo(0);
    }
    if (IBattleCmdEffectManager* effects = context.EffectManager()) {
        effects->SetErrorEffectTrans(args.nodeId, args.nodeTrackId, args.touchBeatDiv);
    }
}

// The missed tile blinks and goes by; the next one becomes the head. Only the first report of a tile
// counts (the timeline may report it again before this runs).
void BattleMissCmd_Practice::Excute() {
    if (!Playing(context.GetState())) return;
    IBattleCmdRunController* run = context.RunController();
    if (!run || !run->PassMissedNode(args.nodeId)) return;
    if (BattleScoreCollector* score = context.ScoreCollector()) {
        score->accuracy.AddMiss();
        score->SetCombo(0);
    }
    if (IBattleCmdEffectManager* effects = context.EffectManager()) effects->SetMissEffect(args.nodeId, args.missBlockIndexList);
}

// The song's end ends the run (there is no next, faster pass in practice).
void BattleFinishCmd_Practice::Excute() {
    if (context.GetState() == BattleState::Start) {
        if (BattleCmdManager* manager = context.CMDManager())
            manager->AddCmd(manager->Factory().CreateFinishCmd(args, 0.0f, Level()));
        return;
    }
    if (context.GetState() != BattleState::Run && context.GetState() != BattleState::MusicEnd) return;
    context.SwitchState(BattleState::End);
}

}  // namespace game
