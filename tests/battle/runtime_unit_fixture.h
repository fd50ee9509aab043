#pragma once
// A run controller on its own: a command queue whose commands are looked at, not run, and a fixed
// tempo conversion.
#include <memory>
#include <vector>

#include "battle/BattleCmdManager.h"
#include "battle/BattleCmds.h"
#include "battle/BattleRunController.h"
#include "battle/BattleTouchQualityJudge.h"
#include "battle/IBattleCmdContext.h"
#include "runtime_fixture.h"

namespace game::testing {

class QueueOnlyContext : public IBattleCmdContext {
public:
    float GetTime() const override { return 0.0f; }
    BattleState GetState() const override { return BattleState::Run; }
    void SwitchState(BattleState) override {}
    BattleCmdManager* CMDManager() override { return nullptr; }
    IBattleCmdRunController* RunController() override { return nullptr; }
    IBattleCmdEffectManager* EffectManager() override { return nullptr; }
    IBattleCmdBackground* BgManager() override { return nullptr; }
    BattleScoreCollector* ScoreCollector() override { return nullptr; }
    IBattleCmdWindows* Windows() override { return nullptr; }
};

// secondsPerDivision seconds make one beat division.
class FixedTempo : public IBattleTimeConverter {
public:
    explicit FixedTempo(float secondsPerDivision) : perDivision(secondsPerDivision) {}
    float SecondToBeatDiv(float dt) const override { return dt / perDivision; }
    float perDivision;
};

struct RunRig {
    explicit RunRig(std::shared_ptr<VexaBattleData> chart, float displayLength = 4.0f, float judgeLineOffset = 0.8f,
                    float secondsPerDivision = 0.5f)
        : tempo(secondsPerDivision), manager(context), judge(judgeLineOffset, tempo, DefaultStandInScoreJudgeRows()),
          run(displayLength, manager, tempo) {
        run.Init(std::move(chart), &judge);
    }

    // The queued commands of one class, in posting order.
    template <class Cmd>
    std::vector<const Cmd*> Queued() const {
        std::vector<const Cmd*> found;
        for (const auto& cmd : manager.Commands()) {
            if (auto* c = dynamic_cast<const Cmd*>(cmd.get())) found.push_back(c);
        }
        return found;
    }
    // Forgets what has been posted so far.
    void Drop() {
        for (const auto& cmd : manager.Commands()) cmd->Invalid = true;
        manager.Update();
    }
    // Puts the judge line at chart position p.
    void JudgeAt(float p) { run.headLineBeatDiv = p - judge.JudgeLineOffset(); }
    // A touch at chart position p in a lane (x at the lane centre).
    void Touch(TouchType type, int32_t lane, float p, int32_t touchId) {
        run.TouchCalc(type, {BattleNodeBase::LaneCentre(lane), static_cast<float>((p - run.headLineBeatDiv) / run.displayLength)}, touchId);
    }

    QueueOnlyContext context;
    FixedTempo tempo;
    BattleCmdManager manager;
    BattleTouchQualityJudge judge;
    BattleRunController run;
};

}  // namespace game::testing
