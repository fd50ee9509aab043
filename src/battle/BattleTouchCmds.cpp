/*
 * Carries out the commands a touch leads to. A waiting touch is handed to the run controller; a
 * judged touch fans its result out to score, judge image, tile effects and background; a wrong
 * press clears the remaining touches and moves the battle to Error. The commands reach each other
 * only through the command queue and the battle state, and collaborators are tested for null
 * before use.
 */
#include "battle/BattleCmdFactory.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleCmds.h"
#include "battle/BattleScoreCollector.h"
#include "battle/IBattleCmdContext.h"

namespace game {
namespace {

void ShowJudgeImage(IBattleCmdContext& context, TouchJudgeQuality quality) {
    if (IBattleCmdWindows* windows = context.Windows()) {
        if (IBattleScoreUIWindow* scoreUI = windows->GetBattleScoreUI()) scoreUI->SetTouchJudgeImage(static_cast<int32_t>(quality));
    }
}

}  // namespace

void BattleTouchCmd::Excute() {
    IBattleCmdRunController* run = context.RunController();
    if (!run) return;
    // A touch that carries the head line of its own moment is placed against that line, so
    // movement of the field while it waited does not shift where it lands.
    if (args.headLine) {
        run->TouchCalcAt(args.touchType, args.normlizePos, args.touchId, *args.headLine);
    } else {
        run->TouchCalc(args.touchType, args.normlizePos, args.touchId);
    }
}

void BattleTouchRightCmd::Excute() {
    const TouchJudgeResult& judge = args.qualityJudge;
    // A judgement that is not Right still reaches score and tile effects; only accuracy, the image
    // and the background beat are held back.
    const bool right = judge.type == TouchJudgeType::Right;
    BattleScoreCollector* score = context.ScoreCollector();
    IBattleCmdEffectManager* effects = context.EffectManager();
    const BattleEffectInputData data{args.beatDiv, args.hitBlockIndex, judge};
    const ScoreCalcData scoreData{judge.type, judge.qualityId, args.nodeId};

    switch (args.touchType) {
        case TouchType::Down:
            // Only the press decides whether a weak judgement breaks the combo.
            if (score) {
                score->TouchScoreCalc(scoreData, true);
                // Stay and Up add nothing to accuracy, so a long hold weighs no more there than a
                // tap.
                if (right) score->accuracy.AddPress(judge.qualityId, score->GetQualityFactor(judge.qualityId), args.offsetMs);
            }
            if (right) ShowJudgeImage(context, judge.qualityId);
            if (args.startFlag) {
                if (BattleCmdManager* manager = context.CMDManager()) {
                    // Posted as a command, so the start happens when that command runs and not in
                    // the middle of this touch.
                    manager->AddCmd(manager->Factory().CreateStartCmd(BattleStartArgs{}, 0.0f, BattleCmdLevel::Normal));
                }
                if (effects) effects->CloseStartEffect(args.nodeId);
            }
            if (effects) effects->SetPressDownEffect(args.nodeId, data);
            break;
        case TouchType::Stay:
            if (score) score->TouchScoreCalc(scoreData, false);
            if (right) ShowJudgeImage(context, judge.qualityId);
            if (effects) effects->SetPressEffect(args.nodeId, data);
            break;
        case TouchType::Up:
            if (score) score->TouchScoreCalc(scoreData, false);
            if (effects) effects->SetPressUpEffect(args.nodeId, data);
            break;
    }
    if (right) {
        if (IBattleCmdBackground* background = context.BgManager()) {
            // Reads the combo after the switch, once the score has been given this touch; without
            // a score it is 0.
            background->SetBeatEffect(args.nodeId, static_cast<float>(judge.judgeLength), score ? score->Combo() : 0);
        }
    }
}

void BattleTouchErrorCmd::Excute() {
    // When two errors wait, the first leaves the state at Error and the second stops here, so
    // accuracy takes one error and not two.
    if (!IsCmdStateChangeAllowed(context.GetState(), BattleState::Error)) return;
    // Touches still waiting were made after the wrong one; they must not play on.
    if (BattleCmdManager* manager = context.CMDManager()) manager->RemoveCmdByType<BattleTouchCmd>();
    if (IBattleCmdRunController* run = context.RunController()) run->ClearTouchNode(true);
    if (BattleScoreCollector* score = context.ScoreCollector()) score->accuracy.AddError();
    if (IBattleCmdEffectManager* effects = context.EffectManager()) {
        effects->SetErrorEffectTrans(args.nodeId, args.nodeTrackId, args.touchBeatDiv);
    }
    context.SwitchState(BattleState::Error);
}

// A completion is a notification nobody listens to yet.
void BattleTouchCompleteCmd::Excute() {}

void BattleForceTouchUpCmd::Excute() {
    // Only the visuals change here: unlike an Up, a forced release is not passed to the score.
    if (IBattleCmdEffectManager* effects = context.EffectManager()) effects->SetForceUpEffect(args.nodeId);
}

}  // namespace game
