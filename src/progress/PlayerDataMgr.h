#pragma once
// The service through which the game reads and changes the player's progress: gold, song records,
// the unlock state, and the way from the menu into a song.
#include <functional>
#include <optional>
#include <string>

#include "app/PracticeSettings.h"
#include "app/Singleton.h"
#include "progress/PlayerData.h"
#include "progress/PlayerFlowPorts.h"

namespace game {

class PlayerDataMgr : public Singleton<PlayerDataMgr> {
public:
    PlayerDataMgr() = default;

    bool needSaveData = false;
    int reliveCount = 0;
    int PlayMusicID = 0;
    // Set while the song to play is a practice run (StartPractice); StartGame clears it.
    std::optional<PracticeSettings> PlayPractice;
    int EnterStageID = 0;
    bool IsFirstFinish = false;
    std::string EnterStageFrom;
    std::string PlayerID;

    // The player record of the save store.
    PlayerData& DB();

    // The windows and the download check of the scene flow, and the way back to the main scene
    // (the root's EnterGame). Without windows the flow goes straight on to the battle scene.
    void SetFlowPorts(IPlayerFlowUI* ui, ISongDownloadCheck* downloads, std::function<void()> enterGame);

    void Init();
    void Update();
    // On the way out: the last request is handed over, a failed save tried once more, and the writer
    // waited for. True when the progress is on the disk.
    bool SaveBeforeQuit();
    void InitDefaultPlayerData();
    std::string GetPlayerInfo();
    bool IsNewPlayer();
    bool DeleteSaveData();
    void NotifySaveData() { needSaveData = true; }

    void AddGold(int value);
    void SetGold(int _value, bool broadcast = false);
    bool CostGold(int value, bool broadcast = false);

    int GetCurStageID();
    StageData* GetStageData(int stage_id);
    int GetMaxEnterStageId();
    int GetEnterCount(int id);
    int GetTotalStarCount();
    int GetTotalCrownCount();
    int GetTotalEnterCount();
    int GetFinishStageCount();
    bool IsFinishStage(int id);
    bool IsNewStage(int id);
    void StageOpen(int id);
    bool IsStageUnlock(int id);

    bool EnterStage(int id);
    void FinishStage(bool win, int score, int stars);
    bool ReliveStage();
    void StartGame(int id, const std::string& from);
    // The same way into the battle for a practice run of an unlocked song, without entering the stage:
    // nothing of the player's progress changes. False (and nothing done) for a song that is not in the
    // table or not unlocked, or for settings outside the offered ones.
    bool StartPractice(int id, PracticeSettings settings);
    // Whether the song plays at once from the song list (unlocked, free, or its stars reached).
    bool IsPracticeOpen(int id);

private:
    // The scene flow from the menu to the battle scene; beforeBattle runs once, just before it loads.
    void LoadBattle(int id, std::function<void()> beforeBattle);
    void OnEmptySceneLoaded(int id, const std::function<void()>& entryStep);
    // The battle loading window, waiting for the song's packages read (and its music decoded) on a
    // worker; for an installed song and for one just downloaded alike.
    void EnterThroughLoadingWindow(int id, const std::function<void()>& entryStep);

    IPlayerFlowUI* ui_ = nullptr;
    ISongDownloadCheck* downloads_ = nullptr;
    std::function<void()> enterGame_;
    bool saveWarned_ = false;
};

}  // namespace game
