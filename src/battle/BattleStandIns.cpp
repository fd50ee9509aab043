/*
 * Runs a battle on simple collaborators that do little beyond recording calls. BuildStandInBattle
 * wires the chart source and the song into the services and hands those to the controller. The
 * preloader then builds the chart and score collector when its state is polled, and the play mode
 * puts a start tile in front of the chart. The services keep plain pointers to what they create,
 * so that callers can look inside.
 */
#include "battle/BattleStandIns.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace game {

void BattleStandInPreloader::LoadLevel(int32_t id, bool randomTrack, bool robotAccompany) {
    levelId = id;
    // Dropping the old results and going back to Undefine is what makes the next GetLoadState call
    // load again. Pointers taken from GetScoreCollector before this are no longer valid.
    battleData.reset();
    scoreCollector.reset();
    loadState = PreloadState::Undefine;
    pending = true;
}

PreloadState BattleStandInPreloader::GetLoadState() const {
    // Loading happens inside this const getter, hence the mutable members. Once the state is
    // Loaded or Error the source is not asked again until LoadLevel, so a failed load stays
    // failed. An unset source counts as a failure too.
    if (pending && loadState == PreloadState::Undefine) {
        battleData = chartSource ? chartSource(levelId) : nullptr;
        if (battleData) {
            scoreCollector = std::make_unique<BattleScoreCollector>(scoreJudgeRows);
            scoreCollector->Init(breakComboBoundary, baseScore);
            loadState = PreloadState::Loaded;
        } else {
            loadState = PreloadState::Error;
        }
    }
    return loadState;
}

void BattleStandInPlayMode::OnCreate(int32_t musicId) { medal.SetProcess(0.0f); }

void BattleStandInPlayMode::OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) {
    if (battleData.phases.empty()) return;
    VexaScorePhaseData& first = *battleData.phases.front();
    // Removing a leading start tile first keeps a second OnInit on the same data from stacking
    // another one.
    if (!first.nodes.empty() && first.nodes.front()->type == PlayNodeType::Start) first.nodes.erase(first.nodes.begin());
    // The start tile stands on the judge line in the second lane, as far before the chart's origin as
    // the lead-in scrolls.
    auto start = std::make_unique<VexaPlayNodeData>();
    start->type = PlayNodeType::Start;
    start->phaseData = &first;
    // With first.start 0, displayLength 4 and judgeLineOffset 0.2 the tile stands at -3.8.
    start->blocks.push_back(VexaBlockData{1, first.start - displayLength + judgeLineOffset, 1.0f});
    first.nodes.insert(first.nodes.begin(), std::move(start));
    // The insertion shifts every later node by one place, so numbering has to come last.
    first.RenumberNodes();
}

void BattleStandInPlayMode::OnEndToStartInit(VexaBattleData& battleData, int32_t loops) {
    // Set before the callback, so onLoopEnd already sees the new count in medal.
    medal.loopCount = loops;
    if (onLoopEnd) onLoopEnd(loops);
}

void BattleStandInPlayMode::OnPause(bool isPause, BattleState state) {
    if (isPause && state == BattleState::Run) {
        battle.SwitchState(BattleState::Pause);
    } else if (!isPause && state == BattleState::Pause) {
        // Resuming goes through ReStart, not straight back to Run. A pause request in any state
        // but Run is ignored.
        battle.SwitchState(BattleState::ReStart);
    }
}

void BattleStandInPlayMode::PrepareBehaviour(float dt) {
    if (BattleInputChecker* input = battle.InputChecker()) input->Update();
}

void BattleStandInPlayMode::RunBehaviour(float dt, float db) {
    if (BattleRunController* run = battle.RunController()) medal.SetProcess(run->Progress());
}

void BattleStandInEffects::SetPressDownEffect(int32_t id, const BattleEffectInputData& data) {
    presses.push_back({id, TouchType::Down, data});
    // The callback gets a reference into presses, which is good only until the next push_back;
    // copy the Press to keep it.
    if (onPress) onPress(presses.back());
}

void BattleStandInEffects::SetPressEffect(int32_t id, const BattleEffectInputData& data) {
    presses.push_back({id, TouchType::Stay, data});
    if (onPress) onPress(presses.back());
}

void BattleStandInEffects::SetPressUpEffect(int32_t id, const BattleEffectInputData& data) {
    presses.push_back({id, TouchType::Up, data});
    if (onPress) onPress(presses.back());
}

BattleStandInServices::BattleStandInServices() { preloader.scoreJudgeRows = DefaultStandInScoreJudgeRows(); }

std::unique_ptr<BattlePlayMode> BattleStandInServices::CreatePlayMode(BattleMainController& controller) {
    auto mode = std::make_unique<BattleStandInPlayMode>(controller);
    // Ownership leaves with the return value. This pointer dangles once the owner destroys the
    // mode, and a later call overwrites it.
    playMode = mode.get();
    return mode;
}

std::unique_ptr<IBattleEffectManager> BattleStandInServices::CreateEffectManager() {
    auto made = std::make_unique<BattleStandInEffects>();
    effects = made.get();
    return made;
}

std::unique_ptr<IBattleBgManager> BattleStandInServices::CreateBgManager(const std::string& skinName) {
    auto made = std::make_unique<BattleStandInBackground>(skinName);
    background = made.get();
    return made;
}

std::vector<ScoreJudgeRow> DefaultStandInScoreJudgeRows() {
    // The ids must match the numeric values of TouchJudgeQuality, since GetQualityFactor looks
    // rows up by them; a quality without a row scores 0.
    return {{1, 0.040f, 1.0f}, {2, 0.070f, 0.8f}, {3, 0.110f, 0.6f}, {4, 0.150f, 0.3f}};
}

BattleStandInScene BuildStandInBattle(BattleStandInPreloader::ChartSource chartSource, int32_t clipFrames,
                                      int32_t sampleRate, bool isAuto) {
    BattleStandInScene scene;
    engine::GameObject* song = engine::GameObject::Create("Music");
    scene.music = song->AddComponent<engine::AudioSource>();
    scene.music->SetClip(engine::AudioClip::Create("silence", clipFrames, 1, sampleRate));

    scene.services = std::make_shared<BattleStandInServices>();
    scene.services->preloader.chartSource = std::move(chartSource);
    scene.services->preloader.musicSource = scene.music;

    scene.root = engine::GameObject::Create("BattleMainController");
    scene.controller = scene.root->AddComponent<BattleMainController>();
    scene.controller->isAuto = isAuto;
    // The services are complete before the controller gets them, and all of this happens before it
    // starts on the next frame.
    scene.controller->SetServices(scene.services);
    return scene;
}

}  // namespace game
