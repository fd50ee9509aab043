// Sections: creation and destruction; per-frame step and state behaviours; switching states (exit
// and entry actions); the audio-synchronised run step; initialising and starting over; progress,
// frame-rate watch, quality, pause; conversions.
#include "battle/BattleMainController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/ApplicationStateChecker.h"
#include "battle/BattleCmds.h"
#include "battle/BattleScoreCollector.h"
#include "battle/DisplayTranslateCalc.h"
#include "engine/core/Log.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/system/Device.h"
#include "engine/system/Preferences.h"

namespace game {
namespace {

std::function<std::shared_ptr<IBattleServices>()>& ServicesFactory() {
    static std::function<std::shared_ptr<IBattleServices>()> factory;
    return factory;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

BattleMainController::BattleMainController() = default;
BattleMainController::~BattleMainController() = default;

void BattleMainController::SetServices(std::shared_ptr<IBattleServices> battleServices) { services = std::move(battleServices); }

void BattleMainController::SetServicesFactory(std::function<std::shared_ptr<IBattleServices>()> factory) {
    ServicesFactory() = std::move(factory);
}

void BattleMainController::LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) {
    isAuto = settings.value("isAuto", isAuto);
    endToStartDuration = settings.value("endToStartDuration", endToStartDuration);
    errorDuration = settings.value("errorDuration", errorDuration);
    missDuration = settings.value("missDuration", missDuration);
    if (auto it = settings.find("battleCam"); it != settings.end() && it->is_string()) {
        battleCam = engine::Ref<engine::GameObject>(resolver.FindObject(it->get<std::string>()));
    }
}

// ---------------------------------------------------------------- creation and destruction

void BattleMainController::Start() {
    if (!services && ServicesFactory()) services = ServicesFactory()();
    if (!services || !services->Preloader()) {
        engine::Log::Error("BattleMainController: no battle services; the battle does not start");
        return;
    }
    Create();
}

void BattleMainController::Create() {
    IBattlePreloader& preloader = *services->Preloader();
    t_auto = isAuto;
    displayLength = preloader.GetDisplayLength() * DisplayTranslateCalc::Instance().canvasScale.y;
    judgeLineOffset = preloader.GetJudgeLineOffset() * displayLength;
    reliveCount = preloader.GetReliveCount();
    reliveSlowDownDuration = preloader.GetReliveSlowDownDuration();
    // A practice run is a mode of its own: its commands, its speed from the first frame (the lead-in
    // and the judge's windows follow the play speed), its play mode.
    practice = services->Practice();
    if (practice) {
        playModeType = BattlePlayModeType::Practice;
        playSpeed = practice->speed;
    }

    cmdManager = std::make_unique<BattleCmdManager>(*this);
    cmdManager->Init(playModeType);
    effectManager = services->CreateEffectManager();
    inputChecker = std::make_unique<BattleInputChecker>(*cmdManager);
    inputChecker->SetTouchClock([this](double time) { return JudgeHeadLineAt(time); });
    inputChecker->SetTap([this](const engine::TouchEvent& e, int width, int height) { RecordTouch(e, width, height); });
    replayLog.touches.clear();
    replayLog.revives.clear();
    replayLog.passSpeeds.clear();
    replayLog.chartHash.clear();
    playback = ReplayPlaybackSlot::Take();
    playbackNext = playbackRevive = 0;
    if (playback) {
        isAuto = false;
        t_auto = false;
        inputChecker->SetFeed([this](std::vector<engine::TouchEvent>& events) { FeedPlayback(events); });
    }
    audioManager = std::make_unique<BattleAudioManager>();
    runController = std::make_unique<BattleRunController>(displayLength, *cmdManager, *this);
    bgManager = services->CreateBgManager("Default");

    const int32_t levelId = services->PlayMusicID();
    preloader.LoadLevel(levelId, false, false);
    playMode = services->CreatePlayMode(*this);
    if (!playMode) playMode = std::make_unique<BattlePlayMode>();
    playMode->OnCreate(levelId);
    state = BattleState::Init;

    DataMonitorCenter& monitor = DataMonitorCenter::Instance();
    monitor.Set("BattleRelive", 0);
    processHandler = DataChangeHandler([this](const DataValue& value) { CheckProcess(value); });
    monitor.Register("BattleProcess", processHandler);
    if (ApplicationStateChecker* checker = ApplicationStateChecker::Instance()) {
        pauseHandle = checker->funcOnAppPauseChange.Add([this](bool isPause) { OnPause(isPause); });
    }
}

void BattleMainController::OnDestroy() {
    InnerMonoSingleton<BattleMainController>::OnDestroy();
    if (processHandler) DataMonitorCenter::Instance().Unregister("BattleProcess", processHandler);
    if (pauseHandle && ApplicationStateChecker::HasInstance()) {
        if (ApplicationStateChecker* checker = ApplicationStateChecker::Instance()) checker->funcOnAppPauseChange.Remove(pauseHandle);
    }
    pauseHandle.reset();
}

// ---------------------------------------------------------------- per frame

void BattleMainController::Update() {
    if (state == BattleState::Default || halted) return;
    // Watching a replay: Escape leaves it (to the result), whatever the battle is doing.
    if (playback && state != BattleState::End && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        SwitchState(BattleState::End);
        return;
    }
    try {
        StateBehaviour(StateStep());
        cmdManager->Update();
        NoteClock();
    } catch (const std::exception& e) {
        // Data the battle cannot play (an empty chart, a phase without tiles): say why and stand
        // still rather than take the game down.
        engine::Log::Error(e.what());
        halted = true;
    }
}

float BattleMainController::StateStep() { return std::clamp(engine::Time::unscaledDeltaTime(), 0.0f, MAX_STATE_STEP); }

bool BattleMainController::FieldMoves() const {
    return state == BattleState::Start || state == BattleState::Run || state == BattleState::MusicEnd;
}

// The one place the visual offset acts: a display that shows frames late sees tiles drawn that much
// further on. A field standing still is drawn where it stands.
void BattleMainController::ApplyVisualOffset() {
    if (!runController) return;
    const double ahead = engine::PlayerOffsets::visualMs() / 1000.0;
    runController->drawAheadBeatDiv = FieldMoves() && runController->SampleRate > 0 ? SecondsToBeatDivExact(ahead) : 0.0;
}

void BattleMainController::StateBehaviour(float dt) {
    ApplyVisualOffset();
    switch (state) {
        case BattleState::Init: {
            IBattlePreloader* preloader = services->Preloader();
            if (preloader->GetLoadState() == PreloadState::Loaded && bgManager && bgManager->IsLoaded()) {
                InitBattle();
                SwitchState(BattleState::Prepare);
            }
            break;
        }
        case BattleState::Prepare: playMode->PrepareBehaviour(dt); break;
        case BattleState::Start: {
            float a = SecondToBeatDiv(dt);
            if (a >= startToPlayBeatDiv) {
                // The last step is shortened so the chart's origin lands on the judge line; the run
                // then places the field from the music, which starts here.
                a = startToPlayBeatDiv;
                runController->Update(a);
                SwitchState(BattleState::Run);
            } else {
                runController->Update(a);
            }
            inputChecker->Update();
            cmdManager->Update();
            runController->Check();
            startToPlayBeatDiv -= a;
            break;
        }
        case BattleState::ReStart: inputChecker->Update(); break;
        case BattleState::EndToStart:
            endToStartClock += dt;
            if (endToStartClock >= endToStartDuration) {
                StartOver();
                SwitchState(BattleState::Start);
            }
            break;
        case BattleState::Run: {
            const float db = RunSyncStep(dt);
            runController->RemedyClick();
            if (t_auto) runController->AutoClick(true);
            inputChecker->Update();
            cmdManager->Update();
            runController->Check();
            FrameRateWatch();
            playMode->RunBehaviour(dt, db);
            break;
        }
        case BattleState::Error:
            errorClock += dt;
            if (errorClock >= errorDuration) SwitchState(BattleState::Die);
            break;
        case BattleState::Miss:
            missClock += dt;
            runController->Update(missRollSpeed * dt);
            runController->Check();
            audioManager->Update(BeatDivToSample(missRollSpeed * dt));
            if (missClock >= missDuration) SwitchState(BattleState::Die);
            break;
        case BattleState::Relive: SwitchState(BattleState::ReStart); break;
        case BattleState::MusicEnd:
            runController->Update(SecondToBeatDiv(dt));
            inputChecker->Update();
            cmdManager->Update();
            runController->Check();
            break;
        case BattleState::Die: playMode->DieBehaviour(dt); break;
        default: break;  // End, Pause and the rest wait for commands or application events
    }
}

// ---------------------------------------------------------------- switching states

void BattleMainController::SwitchState(BattleState newState) {
    const BattleState oldState = state;
    state = newState;
    OnExit(oldState);
    OnEnter(newState, oldState);
}

void BattleMainController::OnExit(BattleState oldState) {
    switch (oldState) {
        case BattleState::Prepare:
            if (bgManager) bgManager->OnBattleStart();
            break;
        case BattleState::Run:
            audioManager->Pause();
            runTimer = 0.0f;
            break;
        case BattleState::Error:
            if (effectManager) effectManager->CloseErrorEffect();
            break;
        case BattleState::Miss:
            if (effectManager) effectManager->CloseMissEffect();
            break;
        default: break;
    }
}

void BattleMainController::OnEnter(BattleState newState, BattleState oldState) {
    switch (newState) {
        case BattleState::Start:
            if (oldState == BattleState::Prepare || oldState == BattleState::EndToStart) {
                replayLog.passSpeeds.push_back(static_cast<double>(playSpeed));
                startToPlayBeatDiv = displayLength - judgeLineOffset;
                playMode->OnStart();
            }
            break;
        case BattleState::ReStart: {
            runController->ClearTouchNode(true);
            runController->CheckHeadNodeComplete();
            if (!runController->IsHeadNodeValid()) {
                SwitchState(BattleState::Run);
                break;
            }
            // Bring the head tile to the judge line, the music with it, and wait there for a press.
            const float o = runController->GetHeadNodeOffset() - judgeLineOffset;
            runController->Update(o);
            runController->Check();
            // The music goes to where the field now stands (not only by o): a field that trailed it
            // after a revive's slow-down and the whole samples the roll-back dropped are settled here,
            // so the run can place the field from the music again without a jump.
            const double target = std::max(0.0, std::round((runController->headLineBeatDiv - HeadLineAtSample(0.0)) * SamplesPerBeatDiv()));
            audioManager->Update(static_cast<float>(target - audioManager->CurrentSample()));
            const int32_t head = runController->GetHeadNodeIndex();
            runController->SetNodeToStart(head);
            if (effectManager) effectManager->OpenStartEffect(head);
            break;
        }
        case BattleState::EndToStart: endToStartClock = 0.0f; break;
        case BattleState::Run:
            audioManager->Play();
            RederiveField();
            break;
        case BattleState::Error:
            errorClock = 0.0f;
            if (effectManager) effectManager->OpenErrorEffect(errorDuration * 0.25f);
            PlayFailureSound();
            break;
        case BattleState::Miss:
            missRollSpeed = (runController->GetHeadNodeOffset() - judgeLineOffset) / missDuration;
            missClock = 0.0f;
            if (effectManager) effectManager->OpenMissEffect(missDuration * 0.25f);
            PlayFailureSound();
            break;
        case BattleState::Relive:
            reliveCounter += 1;
            replayLog.revives.push_back({loopCount + 1, PassMicroseconds(PassSample()), true});
            DataMonitorCenter::Instance().Set("BattleRelive", reliveCounter);
            reliveSlowDownClock = reliveSlowDownDuration;
            playMode->OnRelive(reliveCounter);
            break;
        case BattleState::Die:
            DataMonitorCenter::Instance().Set("BattleRelive", reliveCounter);
            cmdManager->AddCmd(
                cmdManager->Factory().CreateDieCmd(BattleDieArgs{reliveCounter < reliveCount}, 0.0f, BattleCmdLevel::Normal));
            break;
        case BattleState::End:
            // A pass is finished once its end is reached, before the next one starts over.
            finishedPasses = loopCount + (oldState == BattleState::EndToStart ? 1 : 0);
            // A revive offered and turned down.
            if (oldState == BattleState::Die && reliveCounter < reliveCount && runController)
                replayLog.revives.push_back({loopCount + 1, PassMicroseconds(PassSample()), false});
            playMode->OnEnd();
            AdjustQuality();
            if (engine::GameObject* cam = battleCam.get()) cam->SetActive(false);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- the run step

void BattleMainController::RederiveField() {
    totalSample = audioManager->ExactSample();
    sampleOffset = 0.0f;
    sampleOffsetFactor = 1.0f;
    fieldLag = 0.0;
    fieldRejoinSpeed = 0.0;
    runController->PlaceHeadLine(HeadLineAtSample(totalSample));
}

float BattleMainController::RunSyncStep(float dt) {
    if (!audioManager->IsPlaying()) SwitchState(BattleState::MusicEnd);
    const double advanced = audioManager->DeltaSample();
    // runTimer counts samples but is compared with the step in seconds: once the music has moved at
    // all, one step runs every frame; until then the field stands still.
    runTimer += static_cast<float>(advanced);
    double db = 0.0;
    if (runTimer >= updateDelta) {
        runTimer -= updateDelta;
        const float v = playSpeed;
        const float c = SecondToSample(updateDelta);
        // The field takes the samples the music actually advanced. Only an advance far from what this
        // frame's real time plays (a seek, a skipped buffer) counts as a jump: the field then moves
        // by the frame's time and the correction below brings it to the music.
        const double expected = static_cast<double>(v) * RequireRun().SampleRate * engine::Time::unscaledDeltaTime();
        const bool jump = std::fabs(advanced - expected) >= 3.0 * c / v;
        totalSample += jump ? expected : advanced;
        const float diff = static_cast<float>(audioManager->ExactSample() - totalSample);
        const float e = std::fabs(diff);
        if (e >= 3.0f * c / v) {
            // Far off the music: push back hard, harder the farther.
            const float w = SecondToSample(0.2f) / v;
            const float h = c * 0.01f * std::floor(diff / c);
            if (e >= w) {
                sampleOffsetFactor = std::max(sampleOffsetFactor, std::floor(e / w * 20.0f) / 20.0f);
            } else if (e < w / 2.0f) {
                sampleOffsetFactor = Lerp(sampleOffsetFactor, 1.0f, 0.01f);
            }
            if (h * sampleOffset < 0.0f) {
                sampleOffset = Lerp(sampleOffset, h, 0.2f);
            } else if (std::fabs(h) > std::fabs(sampleOffset)) {
                sampleOffset = h;
            }
        } else if (e < 2.0f * sampleOffset) {
            // Close again: let the correction fade out.
            if (sampleOffsetFactor <= 1.1f) sampleOffset = Lerp(sampleOffset, 0.0f, 0.1f);
            sampleOffsetFactor = Lerp(sampleOffsetFactor, 1.0f, 0.05f);
        }
        const float k = sampleOffset * sampleOffsetFactor;
        totalSample += k;

        const double before = runController->headLineBeatDiv;
        const double onMusic = HeadLineAtSample(totalSample);
        if (reliveSlowDownClock > 0.0f) {
            // After a revive only the field ramps up; it falls behind the music by what it does not
            // cover, and rejoins it within a second once the ramp is over.
            const double full = onMusic - (before + fieldLag);
            reliveSlowDownClock -= dt;
            const double share = std::clamp(1.0f - reliveSlowDownClock / reliveSlowDownDuration, 0.0f, 1.0f);
            fieldLag += full * (1.0 - share);
            if (reliveSlowDownClock <= 0.0f) fieldRejoinSpeed = std::fabs(fieldLag) / RELIVE_REJOIN_SECONDS;
        } else if (fieldLag != 0.0) {
            const double close = std::min(std::fabs(fieldLag), fieldRejoinSpeed * dt);
            fieldLag -= std::copysign(close, fieldLag);
        }
        runController->PlaceHeadLine(onMusic - fieldLag);
        db = runController->headLineBeatDiv - before;
    }
    return static_cast<float>(db);
}

double BattleMainController::SamplesPerBeatDiv() const {
    const BattleRunController& run = RequireRun();
    return static_cast<double>(run.CurrentBaseBeat()) * run.SamplePerBeat;
}

double BattleMainController::HeadLineAtSample(double sample) const {
    const BattleRunController& run = RequireRun();
    const double origin = run.BaseBeatChangeList().empty() ? 0.0 : run.BaseBeatChangeList().front().start;
    const double perDivision = SamplesPerBeatDiv();
    return origin - judgeLineOffset + (perDivision == 0.0 ? 0.0 : (sample - musicStartSample) / perDivision);
}

double BattleMainController::SecondsToBeatDivExact(double seconds) const {
    const double perDivision = SamplesPerBeatDiv();
    return perDivision == 0.0 ? 0.0 : static_cast<double>(playSpeed) * RequireRun().SampleRate * seconds / perDivision;
}

// The one place the audio offset acts. A touch `back` seconds before the frame happened when the
// field stood that much music earlier; a player who hears the music `audioMs` late presses that much
// after the sound the device reports, so the press is taken back by it too.
double BattleMainController::JudgeHeadLineAt(double time) const {
    if (!runController) return 0.0;
    const double head = runController->headLineBeatDiv;
    if (!FieldMoves() || runController->SampleRate <= 0) return head;
    const double back = std::max(0.0, engine::Input::frameTime() - time);
    return head - SecondsToBeatDivExact(back + engine::PlayerOffsets::audioMs() / 1000.0);
}

double BattleMainController::PassSample() const {
    if (!runController) return 0.0;
    if (state == BattleState::Run && audioManager) return audioManager->ExactSample();
    return (runController->headLineBeatDiv - HeadLineAtSample(0.0)) * SamplesPerBeatDiv();
}

int64_t BattleMainController::PassMicroseconds(double sample) const {
    const int32_t rate = runController ? runController->SampleRate : 0;
    if (rate <= 0 || !std::isfinite(sample)) return 0;
    return static_cast<int64_t>(std::llround(sample / rate * 1e6));
}

void BattleMainController::NoteClock() {
    if (!runController || runController->SampleRate <= 0) return;
    clockSample = PassSample();
    clockTime = engine::Input::frameTime();
    clockMoving = FieldMoves();
}

bool BattleMainController::NextPlaybackRevive() {
    if (!playback) return false;
    const auto& answers = playback->log.revives;
    const bool taken = playbackRevive < answers.size() && answers[playbackRevive].taken;
    ++playbackRevive;
    return taken;
}

// The replay's touches due by this frame, placed back on the backend's clock from their moment on
// the music: those made while the field stood come when it stands, the others when the music (or
// the field in the lead-in) reaches them.
void BattleMainController::FeedPlayback(std::vector<engine::TouchEvent>& events) {
    if (!playback || !runController || runController->SampleRate <= 0) return;
    const std::vector<ReplayTouch>& touches = playback->log.touches;
    const int32_t pass = loopCount + 1;
    while (playbackNext < touches.size() && touches[playbackNext].pass < pass) ++playbackNext;
    const double frameTime = engine::Input::frameTime();
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    auto emit = [&](const ReplayTouch& t, double time) {
        engine::TouchEvent e;
        e.fingerId = t.finger;
        e.position = {static_cast<float>(t.x * width), static_cast<float>(t.y * height)};
        e.phase = t.kind == ReplayTouch::Kind::Down ? engine::TouchPhase::Began
                  : t.kind == ReplayTouch::Kind::Move ? engine::TouchPhase::Moved
                                                      : engine::TouchPhase::Ended;
        e.time = time;
        events.push_back(e);
        if (onPlaybackTouch) onPlaybackTouch(t);
    };
    if (!FieldMoves()) {
        while (playbackNext < touches.size() && touches[playbackNext].pass == pass && touches[playbackNext].wait)
            emit(touches[playbackNext++], frameTime);
        return;
    }
    const double perSecond = static_cast<double>(playSpeed) * runController->SampleRate;
    const double now = PassSample();
    while (playbackNext < touches.size() && touches[playbackNext].pass == pass && !touches[playbackNext].wait) {
        const ReplayTouch& t = touches[playbackNext];
        const double at = static_cast<double>(t.us) / 1e6 * runController->SampleRate;
        if (at > now) break;
        emit(t, frameTime - (perSecond > 0 ? (now - at) / perSecond : 0.0));
        ++playbackNext;
    }
}

void BattleMainController::RecordTouch(const engine::TouchEvent& e, int width, int height) {
    if (!runController || runController->SampleRate <= 0 || width <= 0 || height <= 0) return;
    ReplayTouch t;
    switch (e.phase) {
        case engine::TouchPhase::Began: t.kind = ReplayTouch::Kind::Down; break;
        case engine::TouchPhase::Moved: t.kind = ReplayTouch::Kind::Move; break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled: t.kind = ReplayTouch::Kind::Up; break;
        default: return;
    }
    t.pass = loopCount + 1;
    t.finger = e.fingerId;
    t.x = std::clamp(static_cast<double>(e.position.x) / width, 0.0, 1.0);
    t.y = std::clamp(static_cast<double>(e.position.y) / height, 0.0, 1.0);
    t.lane = std::clamp(BattleRunController::GetTrackId(static_cast<float>(e.position.x) / static_cast<float>(width)), 0, 3);
    t.wait = !clockMoving;
    const double perSecond = static_cast<double>(playSpeed) * runController->SampleRate;
    const double sample = clockMoving ? clockSample + (e.time - clockTime) * perSecond : clockSample;
    t.us = PassMicroseconds(sample);
    replayLog.touches.push_back(t);
}

// ---------------------------------------------------------------- initialising and starting over

std::shared_ptr<VexaBattleData> BattleMainController::RequireChart() const {
    std::shared_ptr<VexaBattleData> data = services->Preloader()->GetBattleData();
    if (!data || data->phases.empty()) throw std::runtime_error("空谱面！");
    return data;
}

void BattleMainController::InitBattle() {
    std::shared_ptr<VexaBattleData> data = RequireChart();
    replayLog.chartHash = ChartHash(*data);
    playMode->OnInit(*data, displayLength, judgeLineOffset);
    touchJudge = std::make_unique<BattleTouchQualityJudge>(judgeLineOffset, *this, services->ScoreJudgeRows());
    runController->Init(data, touchJudge.get(), nullptr);
    if (effectManager) effectManager->Init(*data);
    if (bgManager) bgManager->Init(*data);
    audioManager->Init(services->Preloader()->GetMusicSource());
    if (BattleScoreCollector* score = ScoreCollector()) {
        score->SetScore(0);
        score->SetCombo(0);
        score->accuracy.Reset();
    }
}

void BattleMainController::StartOver() {
    loopCount += 1;
    std::shared_ptr<VexaBattleData> data = RequireChart();
    playMode->OnEndToStartInit(*data, loopCount);
    // The start tile is pressed once per battle. Its record is kept alive until the tiles that point
    // to it have been rebuilt.
    std::unique_ptr<VexaPlayNodeData> removedStart;
    VexaScorePhaseData& first = *data->phases.front();
    if (!first.nodes.empty() && first.nodes.front()->type == PlayNodeType::Start) {
        removedStart = std::move(first.nodes.front());
        first.nodes.erase(first.nodes.begin());
        first.RenumberNodes();
    }
    runController->Reset(data, nullptr);
    if (effectManager) effectManager->Reset(removedStart != nullptr);
    audioManager->Stop();
    playSpeed *= 1.2f;
    audioManager->SetSpeed(playSpeed);
    playMode->OnAddSpeed(playSpeed);
}

// ---------------------------------------------------------------- progress, frame rate, quality, pause

void BattleMainController::CheckProcess(const DataValue& value) {
    const float* x = std::get_if<float>(&value);
    if (!x) return;
    int32_t found = phase;
    for (int32_t i = std::max(phase, 0); i < static_cast<int32_t>(changePhaseProcess.size()); ++i) {
        if (*x >= changePhaseProcess[static_cast<size_t>(i)]) found = i;
    }
    if (found > phase) {
        if (cmdManager) {
            cmdManager->AddCmd(cmdManager->Factory().CreatePhaseChangeCmd(BattlePhasesChangeArgs{found}, 0.0f, BattleCmdLevel::Normal));
        }
        phase = found;
    }
}

void BattleMainController::FrameRateWatch() {
    totalFrame += 1;
    frameClock += engine::Time::unscaledDeltaTime();
    DataMonitorCenter::Instance().Set("BattleRunFPS", static_cast<float>(totalFrame) / frameClock);
}

void BattleMainController::AdjustQuality() {
    const float fps = static_cast<float>(totalFrame) / frameClock;
    IBattleQualitySetter* quality = services->QualitySetter();
    int32_t level = quality ? quality->GetLevel() : engine::Preferences::GetInt("GameQuality", 0);
    if (fps <= 40.0f) {
        level += 2;
    } else if (fps <= 50.0f) {
        level += 1;
    }
    if (quality) quality->SetLevel(level);
    engine::Log::Info("动态调节画质至:" + std::to_string(level));
    const float battery = services->BatteryLevel();
    // The stored step only grows: a session that started below it must not undo what an earlier slow
    // battle found.
    if (!(battery >= 0.0f && battery < 0.4f))
        engine::Preferences::SetInt("GameQuality", std::max(level, engine::Preferences::GetInt("GameQuality", level)));
}

void BattleMainController::PlayFailureSound() {
    services->PlaySoundEffect("c");
    services->PlaySoundEffect("e");
    services->PlaySoundEffect("g");
}

void BattleMainController::OnPause(bool isPause) {
    // A replay plays on: its touches would not press the tile a pause leaves waiting.
    if (playback) return;
    if (playMode) playMode->OnPause(isPause, state);
}

// ---------------------------------------------------------------- collaborators and conversions

BattleScoreCollector* BattleMainController::ScoreCollector() {
    IBattlePreloader* preloader = Preloader();
    return preloader ? preloader->GetScoreCollector() : nullptr;
}

IBattleCmdWindows* BattleMainController::Windows() { return services ? services->Windows() : nullptr; }

IBattlePreloader* BattleMainController::Preloader() const { return services ? services->Preloader() : nullptr; }

float BattleMainController::GetTime() const { return engine::Time::time(); }

const BattleRunController& BattleMainController::RequireRun() const {
    if (!runController) throw std::runtime_error("数据还未初始化！");
    return *runController;
}

float BattleMainController::BeatDivToSample(float bd) const {
    const BattleRunController& run = RequireRun();
    return run.CurrentBaseBeat() * run.SamplePerBeat * bd;
}

float BattleMainController::SampleToBeatDiv(float ds) const {
    const BattleRunController& run = RequireRun();
    const float perDivision = run.CurrentBaseBeat() * run.SamplePerBeat;
    return perDivision == 0.0f ? 0.0f : ds / perDivision;
}

float BattleMainController::SampleToSecond(float ds) const {
    const BattleRunController& run = RequireRun();
    return run.SampleRate == 0 ? 0.0f : ds / static_cast<float>(run.SampleRate);
}

float BattleMainController::SecondToSample(float dt) const {
    const BattleRunController& run = RequireRun();
    return playSpeed * (static_cast<float>(run.SampleRate) * dt);
}

float BattleMainController::SecondToBeatDiv(float dt) const { return SampleToBeatDiv(SecondToSample(dt)); }

}  // namespace game
