#pragma once
// Runs one battle (one play of a song) in the battle scene. When the scene starts it builds the
// battle's collaborators and asks the preloader for the chart; then, once per frame, it steps a state
// machine: loading, waiting for the start press, the lead-in, the run that follows the music, the
// error and miss sequences, death and revive, the restart, and the endless loop that replays the
// chart 1.2 times faster each pass. It owns the conversions between samples, seconds and beat
// divisions, the play speed, and the frame-rate watch that lowers the graphics quality of later
// battles on slow devices.
//
// The music is the battle's clock. In the run the field is placed from the samples the audio has
// actually advanced, so it cannot drift at any frame rate; the drift correction only answers real
// jumps of the audio position (a seek, a skipped buffer). The state clocks (lead-in, error, miss,
// loop pause, revive slow-down) count real frame time. Touches are placed and graded against the
// head line at the moment they happened, shifted by the player's audio offset; the visual offset
// moves only where tiles are drawn.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/DataMonitorCenter.h"
#include "app/InnerMonoSingleton.h"
#include "app/PracticeSettings.h"
#include "app/Subscribers.h"
#include "battle/BattleAudioManager.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleInputChecker.h"
#include "battle/BattlePlayMode.h"
#include "battle/BattlePlayModeType.h"
#include "battle/BattleReplay.h"
#include "battle/BattleRunController.h"
#include "battle/BattleState.h"
#include "battle/BattleTouchQualityJudge.h"
#include "battle/IBattleCmdContext.h"
#include "battle/IBattleCollaborators.h"

namespace game {

class BattleMainController : public InnerMonoSingleton<BattleMainController>,
                             public IBattleCmdContext,
                             public IBattleTimeConverter {
public:
    // The drift correction's nominal step: its thresholds are counted in steps of 1/58 s.
    static constexpr float BATTLE_STEP = 1.0f / 58.0f;
    // A state clock counts at most this much of one frame, so a hitch does not skip a sequence.
    static constexpr float MAX_STATE_STEP = 1.0f / 20.0f;
    // After a revive's slow-down the field takes this long to rejoin the music.
    static constexpr float RELIVE_REJOIN_SECONDS = 1.0f;

    BattleMainController();
    ~BattleMainController() override;

    // The collaborators the battle is built with; set before the component starts. Without them the
    // controller falls back to the factory below, and without that it stays in Default and does nothing.
    void SetServices(std::shared_ptr<IBattleServices> services);
    static void SetServicesFactory(std::function<std::shared_ptr<IBattleServices>()> factory);

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    // --- the state machine ---
    void SwitchState(BattleState newState) override;
    BattleState GetState() const override { return state; }
    int32_t ReliveCounter() const { return reliveCounter; }
    // Set when the battle met data it cannot play (an empty chart or phase); it then stands still.
    bool Halted() const { return halted; }

    // --- conversions; each throws "数据还未初始化！" before the run controller exists ---
    float BeatDivToSample(float bd) const;
    float SampleToBeatDiv(float ds) const;
    float SampleToSecond(float ds) const;
    float SecondToSample(float dt) const;
    float SecondToBeatDiv(float dt) const override;

    // --- collaborators ---
    BattleCmdManager* CMDManager() override { return cmdManager.get(); }
    BattleRunController* RunController() override { return runController.get(); }
    IBattleEffectManager* EffectManager() override { return effectManager.get(); }
    IBattleBgManager* BgManager() override { return bgManager.get(); }
    BattleScoreCollector* ScoreCollector() override;
    IBattleCmdWindows* Windows() override;
    BattleInputChecker* InputChecker() { return inputChecker.get(); }
    BattleAudioManager* AudioManager() { return audioManager.get(); }
    BattlePlayMode* PlayMode() { return playMode.get(); }
    IBattlePreloader* Preloader() const;
    BattleTouchQualityJudge* TouchQualityJudge() { return touchJudge.get(); }
    float GetTime() const override;

    // Where the head line stood at `time` (the backend's clock) as the judge sees it: while the field
    // moves, the frame's head line taken back to that moment at the music's rate and by the player's
    // audio offset; while it stands, the frame's head line.
    double JudgeHeadLineAt(double time) const;
    // The head line the field has when the music is at `sample` (the chart's origin on the judge line
    // at musicStartSample, sample 0 but in a practice run from part of the way in).
    double HeadLineAtSample(double sample) const;

    // Where this pass's music stands (samples): the audio while the run plays it, else the field's
    // position on the music (before it starts, after it ends, while the field stands).
    double PassSample() const;

    // Background phase from song progress (the data monitor's "BattleProcess").
    void CheckProcess(const DataValue& value);

    // --- scene settings ---
    bool isAuto = false;
    float endToStartDuration = 1.0f;
    float errorDuration = 0.5f;
    float missDuration = 0.5f;
    engine::Ref<engine::GameObject> battleCam;

    // --- tuning taken from the preloader at start ---
    float displayLength = 4.0f;
    float judgeLineOffset = 0.5f;
    int32_t reliveCount = 2;
    float reliveSlowDownDuration = 3.0f;

    // --- working state (read by tests and the presentation) ---
    bool t_auto = false;
    BattleState state = BattleState::Default;
    BattlePlayModeType playModeType = BattlePlayModeType::Normal;
    float reliveSlowDownClock = 0.0f;
    float endToStartClock = 0.0f;
    float errorClock = 0.0f;
    float missClock = 0.0f;
    float missRollSpeed = 0.0f;
    int32_t loopCount = 0;
    int32_t totalFrame = 0;
    float frameClock = 0.0f;
    std::array<float, 3> changePhaseProcess{0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
    int32_t phase = 0;
    float playSpeed = 1.0f;
    // The practice the player chose (the battle then plays BattlePlayMode_Practice at its speed).
    std::optional<PracticeSettings> practice;
    // The song's sample that stands at the chart's origin: 0, unless a practice run starts part of the
    // way into the song (its chart then begins there).
    double musicStartSample = 0.0;
    // Whole passes played when the battle ended (set on entering End).
    int32_t finishedPasses = 0;
    float startToPlayBeatDiv = 0.0f;
    double totalSample = 0.0;  // the audio position the field is placed from (samples)
    float sampleOffset = 0.0f;
    float sampleOffsetFactor = 1.0f;
    float runTimer = 0.0f;
    float updateDelta = 1.0f / 58.0f;
    // How far (beat divisions) the field trails the music after a revive's slow-down, and how fast it
    // closes that gap once the slow-down is over.
    double fieldLag = 0.0;
    double fieldRejoinSpeed = 0.0;
    // What the replay of this battle needs: the chart's hash, each pass's speed, every touch the
    // battle took and every revive answered.
    BattleReplayLog replayLog;
    // Set when this battle plays a replay back (taken from ReplayPlaybackSlot when it is made): the
    // replay's touches are fed to the battle instead of the player's, its revive answers given, and
    // a pause of the application does not stop it.
    std::shared_ptr<const BattleReplay> playback;
    // Hears each replayed touch as it is fed (where to show a mark).
    std::function<void(const ReplayTouch&)> onPlaybackTouch;
    // The replay's answer to the revive offered now (declined when it has no more).
    bool NextPlaybackRevive();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Create();
    void StateBehaviour(float dt);
    // The frame's real time, unscaled, at most MAX_STATE_STEP.
    static float StateStep();
    bool FieldMoves() const;
    void ApplyVisualOffset();
    // Seconds of play (at the play speed) in beat divisions, in double.
    double SecondsToBeatDivExact(double seconds) const;
    double SamplesPerBeatDiv() const;
    void OnExit(BattleState oldState);
    void OnEnter(BattleState newState, BattleState oldState);
    // The audio-synchronised step of the run state; answers the beat divisions advanced.
    float RunSyncStep(float dt);
    // Entering the run: the field is placed from the music again and the correction starts afresh.
    void RederiveField();
    void InitBattle();
    void StartOver();
    void FrameRateWatch();
    void AdjustQuality();
    void PlayFailureSound();
    void OnPause(bool isPause);
    // A touch change for the replay, placed on the music from where it stood at the end of the last
    // frame (the moment the change was scheduled against).
    void RecordTouch(const engine::TouchEvent& e, int width, int height);
    int64_t PassMicroseconds(double sample) const;
    void NoteClock();
    void FeedPlayback(std::vector<engine::TouchEvent>& events);
    std::shared_ptr<VexaBattleData> RequireChart() const;
    const BattleRunController& RequireRun() const;

    std::shared_ptr<IBattleServices> services;
    std::unique_ptr<BattleCmdManager> cmdManager;
    std::unique_ptr<BattleRunController> runController;
    std::unique_ptr<IBattleEffectManager> effectManager;
    std::unique_ptr<BattleInputChecker> inputChecker;
    std::unique_ptr<BattleAudioManager> audioManager;
    std::unique_ptr<IBattleBgManager> bgManager;
    std::unique_ptr<BattlePlayMode> playMode;
    std::unique_ptr<BattleTouchQualityJudge> touchJudge;
    int32_t reliveCounter = 0;
    bool halted = false;
    double clockSample = 0.0;
    double clockTime = 0.0;
    bool clockMoving = false;
    size_t playbackNext = 0, playbackRevive = 0;
    DataChangeHandler processHandler;
    Subscribers<bool>::Handle pauseHandle;
};

}  // namespace game
