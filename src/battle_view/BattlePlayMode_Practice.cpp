#include "battle_view/BattlePlayMode_Practice.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/DataMonitorCenter.h"

namespace game {

BattlePlayMode_Practice::BattlePlayMode_Practice(BattleMainController& controller, IBattleModeWindows* modeWindows,
                                                 IBattleModeRecords* modeRecords, PracticeSettings chosen)
    : BattlePlayMode_Normal(controller, modeWindows, modeRecords), settings(chosen) {}

// No analytics event: a practice run is not a level played.
void BattlePlayMode_Practice::OnCreate(int32_t) { medalProcess.SetProcess(0.0f); }

PracticeCut BattlePlayMode_Practice::CutChart(VexaBattleData& data, int32_t startThird) {
    PracticeCut cut;
    if (data.phases.empty()) return cut;
    VexaScorePhaseData& first = *data.phases.front();
    if (!first.nodes.empty() && first.nodes.front()->type == PlayNodeType::Start) {
        first.nodes.erase(first.nodes.begin());
        first.RenumberNodes();
    }
    cut.origin = first.start;
    cut.start = first.start;
    const VexaPlayNodeData* last = nullptr;
    for (const auto& phase : data.phases) {
        cut.total += static_cast<int32_t>(phase->nodes.size());
        if (!phase->nodes.empty()) last = phase->nodes.back().get();
    }
    if (startThird <= 0 || !last) return cut;

    const float target = cut.origin + (last->End() - cut.origin) * static_cast<float>(startThird) / 3.0f;
    int32_t best = 0, index = 0;
    float bestDistance = INFINITY;
    for (const auto& phase : data.phases) {
        for (const auto& node : phase->nodes) {
            const float distance = std::fabs(node->Start() - target);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = index;
            }
            ++index;
        }
    }
    if (best == 0) return cut;

    // Drop the tiles in front, and the phases they leave empty; the song's sample at the kept tile
    // adds up each dropped phase's stretch at its own beat division.
    int32_t toRemove = best;
    double sample = 0.0;
    while (!data.phases.empty()) {
        VexaScorePhaseData& phase = *data.phases.front();
        const double division = static_cast<double>(phase.baseBeat) * data.samplePerBeat;
        const int32_t count = static_cast<int32_t>(phase.nodes.size());
        if (toRemove >= count) {
            toRemove -= count;
            const double next = data.phases.size() > 1 ? data.phases[1]->start : phase.start;
            sample += (next - phase.start) * division;
            data.phases.erase(data.phases.begin());
            continue;
        }
        phase.nodes.erase(phase.nodes.begin(), phase.nodes.begin() + toRemove);
        phase.RenumberNodes();
        cut.start = phase.nodes.front()->Start();
        sample += (static_cast<double>(cut.start) - phase.start) * division;
        phase.start = cut.start;
        break;
    }
    for (size_t i = 0; i < data.phases.size(); ++i) data.phases[i]->index = static_cast<int32_t>(i);
    cut.removed = best;
    // A whole sample, so the music can be put exactly there.
    cut.startSample = std::max(0.0, std::round(sample));
    return cut;
}

void BattlePlayMode_Practice::OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) {
    cut = CutChart(battleData, settings.startThird);
    battle.musicStartSample = cut.startSample;
    BattlePlayMode_Normal::OnInit(battleData, displayLength, judgeLineOffset);
}

// The music is set to the run's speed and to where the chart now begins before it first plays.
void BattlePlayMode_Practice::OnStart() {
    if (started) return;
    started = true;
    if (BattleAudioManager* audio = battle.AudioManager()) {
        audio->SetSpeed(settings.speed);
        audio->Update(static_cast<float>(cut.startSample));
    }
}

void BattlePlayMode_Practice::RunBehaviour(float dt, float) {
    // Progress through the whole song, so the background stands where the song does; no medal is
    // shown, since practice earns none.
    if (BattleRunController* run = battle.RunController()) {
        const float process = static_cast<float>(cut.removed + run->GetHeadNodeIndex()) / static_cast<float>(cut.total + 1);
        DataMonitorCenter::Instance().Set("BattleProcess", std::clamp(process, 0.0f, 1.0f));
    }
    ShowFailures(dt);
    PauseBehaviour();
}

void BattlePlayMode_Practice::ShowFailures(float dt) {
    IBattleEffectManager* effects = battle.EffectManager();
    BattleScoreCollector* score = battle.ScoreCollector();
    if (!effects || !score) return;
    try {
        if (score->accuracy.Errors() > shownErrors) {
            shownErrors = score->accuracy.Errors();
            effects->OpenErrorEffect(battle.errorDuration * 0.25f);
            errorBlink = battle.errorDuration;
        } else if (errorBlink > 0.0f && (errorBlink -= dt) <= 0.0f) {
            effects->CloseErrorEffect();
        }
        if (score->accuracy.Misses() > shownMisses) {
            shownMisses = score->accuracy.Misses();
            effects->OpenMissEffect(battle.missDuration * 0.25f);
            missBlink = battle.missDuration;
        } else if (missBlink > 0.0f && (missBlink -= dt) <= 0.0f) {
            effects->CloseMissEffect();
        }
    } catch (const std::exception&) {
        // A wrong touch whose tile had no visual leaves nothing to blink; the count stands.
    }
}

void BattlePlayMode_Practice::OnEnd() {
    if (windows) {
        windows->Close("BattleUI");
        windows->Close("BattleScoreUI");
    }
    // Nothing is reported or stored: the window shows the run and says it was practice.
    BattleEndUI::InputData data = ResultData(LevelId(), Score(), 0);
    data.practice = settings;
    if (windows) windows->Open("BattleEndUI", UIParam(data));
}

}  // namespace game
