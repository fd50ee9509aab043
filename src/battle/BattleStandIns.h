#pragma once
// Stand-ins for the battle's outside collaborators, so a battle can be built and played from code
// before (or without) the real preloader, tile visuals, background, windows and play modes: headless
// tests, benchmarks and tools use them. Each records what it was told, and nothing more; none of them
// pretends to draw or sound.
//
// BuildStandInBattle makes a battle scene object with its controller, given a chart source, and a
// song object whose audio source plays a silent clip of the chart's length.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleMainController.h"
#include "battle/BattleScoreCollector.h"
#include "battle/IBattleCollaborators.h"

namespace game {

// Loads whatever chart its source gives; the load completes on the controller's next look.
class BattleStandInPreloader : public IBattlePreloader {
public:
    using ChartSource = std::function<std::shared_ptr<VexaBattleData>(int32_t levelId)>;

    // The preloader's own defaults.
    float displayLength = 4.0f;
    float judgeLineOffset = 0.2f;
    int32_t reliveCount = 999;
    float reliveSlowDownDuration = 0.0f;
    int32_t breakComboBoundary = 1;
    int32_t baseScore = 1;

    ChartSource chartSource;
    std::vector<ScoreJudgeRow> scoreJudgeRows;
    engine::AudioSource* musicSource = nullptr;

    float GetDisplayLength() const override { return displayLength; }
    float GetJudgeLineOffset() const override { return judgeLineOffset; }
    int32_t GetReliveCount() const override { return reliveCount; }
    float GetReliveSlowDownDuration() const override { return reliveSlowDownDuration; }
    void LoadLevel(int32_t levelId, bool randomTrack, bool robotAccompany) override;
    PreloadState GetLoadState() const override;
    std::shared_ptr<VexaBattleData> GetBattleData() const override { return battleData; }
    BattleScoreCollector* GetScoreCollector() const override { return scoreCollector.get(); }
    int32_t GetLevelId() const override { return levelId; }
    engine::AudioSource* GetMusicSource() const override { return musicSource; }

private:
    int32_t levelId = 0;
    bool pending = false;
    mutable PreloadState loadState = PreloadState::Undefine;
    mutable std::shared_ptr<VexaBattleData> battleData;
    mutable std::unique_ptr<BattleScoreCollector> scoreCollector;
};

// What the normal play mode does for the battle itself: the start tile in front of the chart, input
// while waiting for it, the medal progress every run frame, and pause only from the run. Windows,
// analytics and the stored result are left to the real mode.
class BattleStandInPlayMode : public BattlePlayMode {
public:
    explicit BattleStandInPlayMode(BattleMainController& controller) : battle(controller) {}

    void OnCreate(int32_t musicId) override;
    void OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) override;
    void OnEndToStartInit(VexaBattleData& battleData, int32_t loops) override;
    void OnStart() override { ++starts; }
    void OnEnd() override { ++ends; }
    void OnPause(bool isPause, BattleState state) override;
    void OnAddSpeed(float curSpeed) override { speeds.push_back(curSpeed); }
    void OnRelive(int32_t reliveCount) override { relives.push_back(reliveCount); }
    void PrepareBehaviour(float dt) override;
    void RunBehaviour(float dt, float db) override;

    BattleMedalProcess medal;
    int32_t starts = 0;
    int32_t ends = 0;
    std::vector<float> speeds;
    std::vector<int32_t> relives;
    // Called from OnEndToStartInit, before the run controller rebuilds its tiles (tests look at the
    // finished pass there).
    std::function<void(int32_t loopCount)> onLoopEnd;

private:
    BattleMainController& battle;
};

class BattleStandInEffects : public IBattleEffectManager {
public:
    struct Press {
        int32_t id;
        TouchType type;
        BattleEffectInputData data;
    };
    void SetNodeDisplay(int32_t id) override { ++displays; }
    void SetNodeDisappear(int32_t id) override { disappeared.push_back(id); }
    void SetMove(const std::vector<BattleNodeMoveData>& moveNodeDatas) override { lastMove = moveNodeDatas; }
    void SetPressDownEffect(int32_t id, const BattleEffectInputData& data) override;
    void SetPressEffect(int32_t id, const BattleEffectInputData& data) override;
    void SetPressUpEffect(int32_t id, const BattleEffectInputData& data) override;
    void SetForceUpEffect(int32_t id) override { forceUps.push_back(id); }
    void CloseStartEffect(int32_t id) override { ++startEffectsClosed; }
    void SetMissEffect(int32_t id, const std::vector<int32_t>& blockIndexs) override { misses.push_back(id); }
    void SetErrorEffectTrans(int32_t id, int32_t touchTrack, float touchBeatDiv) override { errors.push_back(id); }
    void Init(const VexaBattleData& data) override { ++inits; }
    void Reset(bool removeFirst) override { resets.push_back(removeFirst); }
    void OpenErrorEffect(float blingInterval) override { ++errorEffectsOpened; }
    void CloseErrorEffect() override { ++errorEffectsClosed; }
    void OpenMissEffect(float blingInterval) override { ++missEffectsOpened; }
    void CloseMissEffect() override { ++missEffectsClosed; }
    void OpenStartEffect(int32_t id) override { startEffects.push_back(id); }

    // Every judged touch shown, in order (presses, holds, releases).
    std::vector<Press> presses;
    std::function<void(const Press&)> onPress;
    std::vector<int32_t> disappeared, forceUps, misses, errors, startEffects;
    std::vector<BattleNodeMoveData> lastMove;
    std::vector<bool> resets;
    int32_t displays = 0, inits = 0, startEffectsClosed = 0;
    int32_t errorEffectsOpened = 0, errorEffectsClosed = 0, missEffectsOpened = 0, missEffectsClosed = 0;
};

class BattleStandInBackground : public IBattleBgManager {
public:
    explicit BattleStandInBackground(std::string skin) : skinName(std::move(skin)) {}
    bool IsLoaded() const override { return loaded; }
    void Init(const VexaBattleData& data) override { ++inits; }
    void OnBattleStart() override { ++battleStarts; }
    void ChangePhase(int32_t phase) override { phases.push_back(phase); }
    void SetBeatEffect(int32_t nodeId, float judgeLength, int32_t combo) override { ++beatEffects; }

    std::string skinName;
    bool loaded = true;
    int32_t inits = 0, battleStarts = 0, beatEffects = 0;
    std::vector<int32_t> phases;
};

class BattleStandInWindows : public IBattleCmdWindows, public IBattleUIWindow, public IBattleScoreUIWindow {
public:
    void Open(const std::string& name) override { opened.push_back(name); }
    void Close(const std::string& name) override { closed.push_back(name); }
    IBattleUIWindow* GetBattleUI() override { return this; }
    IBattleScoreUIWindow* GetBattleScoreUI() override { return this; }
    void ShowEndlessTip() override { ++endlessTips; }
    void OnRelive() override { ++reliveOffers; }
    void OnRestart() override { ++restarts; }
    void SetTouchJudgeImage(int32_t qualityId) override { judgeImages.push_back(qualityId); }

    std::vector<std::string> opened, closed;
    std::vector<int32_t> judgeImages;
    int32_t endlessTips = 0, reliveOffers = 0, restarts = 0;
};

class BattleStandInQuality : public IBattleQualitySetter {
public:
    int32_t GetLevel() const override { return level; }
    void SetLevel(int32_t value) override { level = value; }
    int32_t level = 0;
};

class BattleStandInServices : public IBattleServices {
public:
    BattleStandInServices();

    IBattlePreloader* Preloader() override { return &preloader; }
    std::unique_ptr<BattlePlayMode> CreatePlayMode(BattleMainController& controller) override;
    std::unique_ptr<IBattleEffectManager> CreateEffectManager() override;
    std::unique_ptr<IBattleBgManager> CreateBgManager(const std::string& skinName) override;
    IBattleCmdWindows* Windows() override { return &windows; }
    IBattleQualitySetter* QualitySetter() override { return &quality; }
    void PlaySoundEffect(const std::string& name) override { sounds.push_back(name); }
    int32_t PlayMusicID() override { return musicId; }
    float BatteryLevel() override { return batteryLevel; }
    std::vector<ScoreJudgeRow> ScoreJudgeRows() override { return preloader.scoreJudgeRows; }

    BattleStandInPreloader preloader;
    BattleStandInWindows windows;
    BattleStandInQuality quality;
    std::vector<std::string> sounds;
    int32_t musicId = 1;
    float batteryLevel = -1.0f;
    // Made by the controller when it starts; owned by it.
    BattleStandInPlayMode* playMode = nullptr;
    BattleStandInEffects* effects = nullptr;
    BattleStandInBackground* background = nullptr;
};

// Rows like the shipped ScoreJudge table's (thresholds in seconds, tightest first).
std::vector<ScoreJudgeRow> DefaultStandInScoreJudgeRows();

struct BattleStandInScene {
    engine::GameObject* root = nullptr;
    BattleMainController* controller = nullptr;
    engine::AudioSource* music = nullptr;
    std::shared_ptr<BattleStandInServices> services;
};

// Builds the battle in the active scene: the song object with a silent clip of clipFrames frames at
// the chart's sample rate, and the controller with stand-in services whose preloader gives the chart
// from chartSource. The controller starts on the next frame.
BattleStandInScene BuildStandInBattle(BattleStandInPreloader::ChartSource chartSource, int32_t clipFrames,
                                      int32_t sampleRate, bool isAuto);

}  // namespace game
