#pragma once
// The play mode of every battle: the start tile in front of the chart (pressed to begin), the battle
// windows, medals from progress through the endless passes, pause only from a running battle, and at
// the end the reported and stored result.
#include "battle/BattleMainController.h"
#include "battle/BattlePlayMode.h"
#include "battle/BattleScoreCollector.h"
#include "battle/PlayHistory.h"
#include "battle_view/BattleModePorts.h"
#include "ui/windows/BattleEndUI.h"

namespace game {

class BattlePlayMode_Normal : public BattlePlayMode {
public:
    // windows and records may be null (nothing is opened or written then).
    BattlePlayMode_Normal(BattleMainController& controller, IBattleModeWindows* windows, IBattleModeRecords* records);

    void OnCreate(int32_t musicId) override;
    void OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) override;
    void OnEndToStartInit(VexaBattleData& battleData, int32_t loopCount) override;
    void PrepareBehaviour(float dt) override;
    void RunBehaviour(float dt, float db) override;
    void OnPause(bool isPause, BattleState state) override;
    void OnEnd() override;
    void DieBehaviour(float dt) override;

    int32_t Medal() const { return medalProcess.medal; }
    int32_t LoopCount() const { return medalProcess.loopCount; }
    // The history line written at the end of the battle (empty time before that).
    const PlayHistoryEntry& LastHistory() const { return lastHistory; }
    // The replay's file name (in the data folder's "replays") the history line names; empty when none
    // was written.
    std::string replayFile;

    // Puts a fresh start tile at the front of the first phase (replacing one already there): lane 1,
    // length 1, as far before the phase's start as the lead-in scrolls.
    static void InsertStartNode(VexaBattleData& battleData, float displayLength, float judgeLineOffset);

protected:
    // Every run frame: the pause card closes once the run goes on, and Escape pauses.
    void PauseBehaviour();
    // A replay watched has ended or was left: back to the result window it was started from; nothing
    // is written or stored.
    void EndPlayback();
    void ShowPlaybackMark(const ReplayTouch& touch);
    float playbackDieClock = 0;

    // One line in the play history for the battle that ended.
    void AppendToHistory();
    // Writes the battle's replay; answers its file name, empty when the disk refused it.
    std::string WriteReplay(const PlayHistoryEntry& entry);
    // What the result window shows of this run.
    BattleEndUI::InputData ResultData(int32_t level, int32_t score, int32_t medal) const;
    int32_t LevelId() const;
    int32_t Score() const;

    BattleMainController& battle;
    IBattleModeWindows* windows;
    IBattleModeRecords* records;
    // Holds the mode's medal and loopCount.
    BattleMedalProcess medalProcess;
    // "PauseUI" is open: from a pause until the run goes on.
    bool pauseCardOpen = false;
    PlayHistoryEntry lastHistory;
};

// Athletics: the same run, without a start card, and nothing stored in the song records (there is no
// athletics record to keep); the result window and the analytics finish event still come.
class BattlePlayMode_Athletics : public BattlePlayMode_Normal {
public:
    using BattlePlayMode_Normal::BattlePlayMode_Normal;

    void OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) override;
    void OnEnd() override;

private:
    void ReportAndShowResult();
};

}  // namespace game
