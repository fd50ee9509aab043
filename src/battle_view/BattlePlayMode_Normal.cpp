/*
 * Runs a battle from its start tile to its result. OnInit prepares the chart and opens the
 * windows, the run frames turn progress into medals and watch for pause, and OnEnd writes the
 * replay and history, reports, shows the result and stores it. When a recorded battle is being
 * watched, the same hooks answer the revive offer from the recording and finish in EndPlayback,
 * which writes nothing. The athletics mode reuses all of this with its own opening and ending.
 */
#include "battle_view/BattlePlayMode_Normal.h"

#include <algorithm>

#include "battle/BattleReplay.h"
#include "battle/PlayHistory.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/system/Paths.h"
#include "tables/TableMgr.h"
#include "engine/input/Input.h"
#include "ui/windows/BattleEndUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiServices.h"
#include "battle_view/ReplayMarks.h"
#include "battle/BattleCmdManager.h"

namespace game {

// Both pointers are kept as given and not deleted here, so the caller has to keep them alive as
// long as the mode.
BattlePlayMode_Normal::BattlePlayMode_Normal(BattleMainController& controller, IBattleModeWindows* modeWindows,
                                             IBattleModeRecords* modeRecords)
    : battle(controller), windows(modeWindows), records(modeRecords) {}

int32_t BattlePlayMode_Normal::LevelId() const {
    IBattlePreloader* preloader = battle.Preloader();
    return preloader ? preloader->GetLevelId() : 0;
}

int32_t BattlePlayMode_Normal::Score() const {
    BattleScoreCollector* score = battle.ScoreCollector();
    return score ? score->Score() : 0;
}

void BattlePlayMode_Normal::OnCreate(int32_t musicId) {
    medalProcess.SetProcess(0.0f);
    if (records) records->Report_EventLevelStart(musicId);
}

void BattlePlayMode_Normal::InsertStartNode(VexaBattleData& battleData, float displayLength, float judgeLineOffset) {
    if (battleData.phases.empty()) return;
    VexaScorePhaseData& first = *battleData.phases.front();
    // An earlier start tile is taken out first, so running this twice on one chart still leaves a
    // single one.
    if (!first.nodes.empty() && first.nodes.front()->type == PlayNodeType::Start) first.nodes.erase(first.nodes.begin());
    auto start = std::make_unique<VexaPlayNodeData>();
    start->type = PlayNodeType::Start;
    start->phaseData = &first;
    // With a phase start of 0, a display length of 8 and a judge line offset of 2, the tile lands
    // at -6.
    start->blocks.push_back(VexaBlockData{1, first.start - displayLength + judgeLineOffset, 1.0f});
    first.nodes.insert(first.nodes.begin(), std::move(start));
    // Every tile behind the new one has moved by a place, so the numbers are assigned afresh.
    first.RenumberNodes();
}

void BattlePlayMode_Normal::OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) {
    // Comes before the window check: the chart needs its start tile even when no windows are used.
    InsertStartNode(battleData, displayLength, judgeLineOffset);
    if (!windows) return;
    windows->Open("BattleStartUI", UIParam(static_cast<int>(LevelId())));
    windows->Open("BattleUI", UIParam());
    windows->Open("BattleScoreUI", UIParam());
    // The callback holds this mode's address, so the battle must not call it once the mode is
    // gone.
    if (battle.playback) battle.onPlaybackTouch = [this](const ReplayTouch& t) { ShowPlaybackMark(t); };
}

// Marks where a recorded finger came down; moves and releases are skipped. The window is looked up
// for each touch, and if it is not open the mark is simply dropped.
void BattlePlayMode_Normal::ShowPlaybackMark(const ReplayTouch& touch) {
    if (touch.kind != ReplayTouch::Kind::Down) return;
    UIMgr* ui = UIMgr::singleton();
    auto window = ui ? ui->Find("BattleUI") : nullptr;
    UIObject* object = window ? window->Obj() : nullptr;
    if (ReplayMarks* marks = object ? ReplayMarks::Over(object->gameObject()) : nullptr) marks->Mark(touch.x, touch.y);
}

void BattlePlayMode_Normal::DieBehaviour(float dt) {
    if (!battle.playback) return;
    // The offer shows a moment, then the replay answers it as the player did.
    playbackDieClock += dt;
    if (playbackDieClock < 0.6f) return;
    // Cleared so that the next death in the same replay waits its full time too. With frames of
    // 0.25 the clock reads 0.25, 0.5, 0.75, and the third frame acts.
    playbackDieClock = 0;
    if (windows) windows->Close("BattleReliveUI");
    BattleCmdManager* queue = battle.CMDManager();
    if (!queue) return;
    // The recording holds the player's answer to each offer: yes queues a revive, no queues the
    // end of the battle.
    if (battle.NextPlaybackRevive()) queue->AddCmd(queue->Factory().CreateReliveCmd({}, 0.0f, BattleCmdLevel::Normal));
    else queue->AddCmd(queue->Factory().CreateEndCmd({}, 0.0f, BattleCmdLevel::Normal));
}

void BattlePlayMode_Normal::EndPlayback() {
    if (windows) {
        windows->Close("BattleUI");
        windows->Close("BattleScoreUI");
        windows->Close("BattleReliveUI");
        windows->Close("PauseUI");
    }
    if (!windows) return;
    // Present when the replay was started from a result window, which is then opened again with
    // the same data. Otherwise there is no result to return to and the player goes back into the
    // game.
    if (const std::optional<BattleEndUI::InputData>& watched = BattleEndUI::Watched()) {
        windows->Open("BattleEndUI", UIParam(*watched));
    } else {
        UiServices::Get().EnterGame();
    }
}

void BattlePlayMode_Normal::OnEndToStartInit(VexaBattleData&, int32_t loopCount) { medalProcess.loopCount = loopCount; }

void BattlePlayMode_Normal::PrepareBehaviour(float) {
    // Input is read before the run as well, since the press on the start tile is what begins it.
    if (BattleInputChecker* input = battle.InputChecker()) input->Update();
}

void BattlePlayMode_Normal::RunBehaviour(float, float) {
    if (BattleRunController* run = battle.RunController()) medalProcess.SetProcess(run->Progress());
    PauseBehaviour();
}

void BattlePlayMode_Normal::PauseBehaviour() {
    // Running again after a pause: the glowing tile was pressed.
    if (pauseCardOpen) {
        pauseCardOpen = false;
        if (windows) windows->Close("PauseUI");
    }
    // On a desktop Escape is the pause key: it pauses as leaving the game does, and the player is back
    // at once, so the head tile waits at the judge line for the press that goes on.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && battle.GetState() == BattleState::Run) {
        if (engine::Engine* eng = engine::Engine::Current()) {
            eng->RaisePause(true);
            eng->RaisePause(false);
        }
    }
}

// Acts on two cases and ignores the rest, so a pause while the player is dead or the battle is
// over changes nothing. Escape sends both halves in a row: the first takes Run to Pause, the
// second Pause to ReStart.
void BattlePlayMode_Normal::OnPause(bool isPause, BattleState state) {
    if (isPause && state == BattleState::Run) {
        battle.SwitchState(BattleState::Pause);
        // Says so while paused and while the head tile waits, and offers the way back to the list.
        if (windows && !pauseCardOpen) windows->Open("PauseUI", UIParam());
        // Stays set through the restart wait until PauseBehaviour sees a run frame and closes the
        // card. Without windows there is no card to remember.
        pauseCardOpen = windows != nullptr;
    } else if (!isPause && state == BattleState::Pause) {
        battle.SwitchState(BattleState::ReStart);
    }
}

// Collects the finished battle into one entry. The replay is written before the entry is appended,
// because the entry carries its file name; if that write failed the name is empty and the line is
// still kept.
void BattlePlayMode_Normal::AppendToHistory() {
    PlayHistoryEntry entry;
    entry.time = PlayHistory::NowUtc();
    entry.songId = LevelId();
    const Music_TableItem* row = TableMgr::singleton() ? TableMgr::singleton()->MusicTable.GetItemByID(entry.songId) : nullptr;
    entry.song = row ? row->name : std::string();
    entry.passes = battle.finishedPasses;
    entry.score = Score();
    entry.medal = medalProcess.medal;
    if (BattleScoreCollector* score = battle.ScoreCollector()) entry.accuracy = score->accuracy.Summary();
    std::string error;
    entry.replay = WriteReplay(entry);
    // The history is a record for the player, not progress: a disk that refuses it costs one warning.
    if (!PlayHistory::Append(engine::Paths::persistentDataPath(), entry, error)) engine::Log::Warning("the play history was not written: " + error);
    lastHistory = entry;
    // Old replays go only once the new one is safely down.
    if (!entry.replay.empty()) PruneReplays(engine::Paths::persistentDataPath());
}

std::string BattlePlayMode_Normal::WriteReplay(const PlayHistoryEntry& entry) {
    BattleReplay replay;
    replay.songId = entry.songId;
    replay.song = entry.song;
    IBattlePreloader* preloader = battle.Preloader();
    replay.seed = preloader ? preloader->GetSeed() : 0;
    replay.audioOffsetMs = engine::PlayerOffsets::audioMs();
    replay.visualOffsetMs = engine::PlayerOffsets::visualMs();
    // The recorded inputs, together with the seed and the offsets in force at the end of the
    // battle.
    replay.log = battle.replayLog;
    replay.result.passes = entry.passes;
    replay.result.score = entry.score;
    replay.result.medal = entry.medal;
    replay.result.accuracy = entry.accuracy;
    std::string error;
    std::optional<std::string> name = replay.WriteInto(engine::Paths::persistentDataPath(), entry.time, error);
    // Like the history, a replay is a record for the player: a refused write costs one warning.
    if (!name) {
        engine::Log::Warning("the replay was not written: " + error);
        return {};
    }
    // Remembered for ResultData, which passes it to the result window, so this has to run before
    // that window opens.
    replayFile = *name;
    return *name;
}

BattleEndUI::InputData BattlePlayMode_Normal::ResultData(int32_t level, int32_t score, int32_t medal) const {
    BattleScoreCollector* collector = battle.ScoreCollector();
    // Without a collector there are no accuracy figures, and the window gets just the three
    // numbers.
    if (!collector) return BattleEndUI::InputData(level, score, medal);
    BattleEndUI::InputData data(level, score, medal, collector->accuracy.Summary(), collector->accuracy.Offsets());
    data.replayFile = replayFile;
    return data;
}

void BattlePlayMode_Normal::OnEnd() {
    // Checked before anything is written, so watching a replay adds no history line and no second
    // replay.
    if (battle.playback) {
        EndPlayback();
        return;
    }
    AppendToHistory();
    if (windows) {
        windows->Close("BattleUI");
        windows->Close("BattleScoreUI");
    }
    const int32_t level = LevelId();
    const int32_t medal = medalProcess.medal;
    const int32_t score = Score();
    if (records) {
        // One medal number is split into stars and crowns: medal 2 reports 2 stars and 0 crowns,
        // medal 5 reports 3 stars and 2 crowns.
        records->Report_EventLevelFinish(level, std::clamp(medal, 0, 3), battle.ReliveCounter(), std::clamp(medal - 3, 0, 3));
    }
    // The result window reads the stored best, so it opens before this result is stored.
    if (windows) windows->Open("BattleEndUI", UIParam(ResultData(level, score, medal)));
    // The stored result takes the medal whole, not split as in the event.
    if (records) records->FinishStage(true, score, medal);
}

void BattlePlayMode_Athletics::OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) {
    InsertStartNode(battleData, displayLength, judgeLineOffset);
    if (!windows) return;
    windows->Open("BattleUI", UIParam());
    windows->Open("BattleScoreUI", UIParam());
}

void BattlePlayMode_Athletics::OnEnd() {
    if (battle.playback) {
        EndPlayback();
        return;
    }
    AppendToHistory();
    ReportAndShowResult();
}

// Expects AppendToHistory to have run, since the result data includes the replay name it leaves
// behind. The medal is split for the event as in the normal mode.
void BattlePlayMode_Athletics::ReportAndShowResult() {
    if (windows) {
        windows->Close("BattleUI");
        windows->Close("BattleScoreUI");
    }
    const int32_t level = LevelId();
    const int32_t medal = medalProcess.medal;
    if (records) {
        records->Report_EventLevelFinish(level, std::clamp(medal, 0, 3), battle.ReliveCounter(), std::clamp(medal - 3, 0, 3));
    }
    if (windows) windows->Open("BattleEndUI", UIParam(ResultData(level, Score(), medal)));
}

}  // namespace game
