// Sections: figures; exact presses from a chart; the world a song is played in (content, engine,
// battle scene); the player at the frame loop (start presses, script, stalls, pauses, revives,
// measurements).
#include "game/PlayRun.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <memory>
#include <random>
#include <tuple>

#include "app/DataMonitorCenter.h"
#include "game/GameRoot.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleDoubleNode.h"
#include "battle/BattleMainController.h"
#include "battle/BattlePreloader.h"
#include "battle/BattleReplay.h"
#include "battle/BattleRunController.h"
#include "battle/BattleStandIns.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingRegistry.h"
#include "battle_view/BattleAccompanyNode.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleViewServices.h"
#include "engine/assets/Resources.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/FindObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/RenderComponents.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "resources/BResources.h"
#include "resources/BResourcesTextSource.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"
#include "tables/TableMgr.h"
#include "songimport/LocalSongStore.h"

namespace game {

// ---------------------------------------------------------------- figures

PlayFigures Figures(std::vector<double> values) {
    PlayFigures f;
    if (values.empty()) return f;
    auto rank = [](const std::vector<double>& sorted, double p) {
        const size_t n = sorted.size();
        size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(n)));
        return sorted[std::clamp<size_t>(k, 1, n) - 1];
    };
    std::vector<double> absolute;
    absolute.reserve(values.size());
    for (double v : values) absolute.push_back(std::fabs(v));
    std::sort(values.begin(), values.end());
    std::sort(absolute.begin(), absolute.end());
    f.min = values.front();
    f.max = values.back();
    f.p50 = rank(values, 0.5);
    f.p99 = rank(values, 0.99);
    f.absP99 = rank(absolute, 0.99);
    return f;
}

PlayFigures PlayResult::FieldVsAudio() const {
    std::vector<double> values;
    values.reserve(runFrames.size());
    for (const auto& frame : runFrames) values.push_back(frame.second);
    return Figures(std::move(values));
}

// ---------------------------------------------------------------- exact presses

std::vector<PlayScriptEntry> ExactPresses(const VexaBattleData& chart, double division, int32_t sampleRate, int32_t passes,
                                          const std::vector<int32_t>& skip) {
    std::vector<PlayScriptEntry> script;
    if (chart.phases.empty() || sampleRate <= 0) return script;
    const double origin = chart.phases.front()->start;
    const double msPerDivision = division / sampleRate * 1000.0;
    for (int32_t pass = 1; pass <= passes; ++pass) {
        int32_t index = 0;
        for (const auto& phase : chart.phases) {
            for (const auto& node : phase->nodes) {
                const int32_t id = index++;
                if (node->type == PlayNodeType::Start) continue;
                if (pass == 1 && std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
                for (const VexaBlockData& block : node->blocks) {
                    const double down = (block.start - origin) * msPerDivision;
                    // A tap is let go after a short while; a hold at its end.
                    const double up = node->type == PlayNodeType::Long ? (block.start + block.length - origin) * msPerDivision
                                                                        : down + std::min(60.0, 0.5 * block.length * msPerDivision);
                    script.push_back({pass, down, block.trackId, true});
                    script.push_back({pass, up, block.trackId, false});
                }
            }
        }
    }
    std::stable_sort(script.begin(), script.end(), [](const PlayScriptEntry& a, const PlayScriptEntry& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.ms != b.ms) return a.ms < b.ms;
        return !a.down && b.down;
    });
    return script;
}

namespace {

const char* QualityName(TouchJudgeQuality q) {
    switch (q) {
        case TouchJudgeQuality::Perfect: return "Perfect";
        case TouchJudgeQuality::Great: return "Great";
        case TouchJudgeQuality::Good: return "Good";
        case TouchJudgeQuality::NotBad: return "NotBad";
        default: return "Undefine";
    }
}

// ---------------------------------------------------------------- the world a song is played in

// The shipped content opened as the game opens it, over a throw-away writable folder (so the play
// neither reads nor writes the player's progress or settings), and the services the battle scene
// reaches. Everything goes again when the world does, so a benchmark can play one song after another.
class PlayWorld {
public:
    ~PlayWorld() {
        tables.reset();
        BResources::Reset();
        resources.reset();
        resLoad.reset();
        engine::PoolManager::DestroyAll();
        eng.reset();
        MusicTimingRegistry::Instance().Clear();
        engine::Resources::ClearCache();
        engine::Paths::Reset();
        std::error_code ignored;
        if (!writable.empty()) std::filesystem::remove_all(writable, ignored);
    }

    bool Open(const PlayOptions& options, std::string& error) {
        static std::atomic<int> counter{0};
        writable = std::filesystem::temp_directory_path() /
                   ("tiles-play-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
        std::filesystem::create_directories(writable, ec);
        if (ec) {
            error = "cannot make a scratch folder " + writable.string();
            return false;
        }
        if (options.contentDir) engine::Paths::SetContentPath(*options.contentDir);
        // The player's own imported songs are read from their data folder; nothing is written there.
        const std::string playerData = engine::Paths::persistentDataPath();
        engine::Paths::SetPersistentDataPath(writable.string());
        engine::Preferences::Reload();
        engine::Resources::ClearCache();
        RegisterGameComponents();
        engine::RegisterRenderComponents();

        std::unique_ptr<engine::Backend> made;
        if (options.window) {
            engine::SdlOptions sdl;
            sdl.title = "Tiles - play";
            if (options.windowSize) std::tie(sdl.windowWidth, sdl.windowHeight) = *options.windowSize;
            made = engine::CreateSdlBackend(sdl);
            if (!made) {
                error = "no window could be opened (--window needs a display)";
                return false;
            }
        } else {
            auto head = std::make_unique<engine::HeadlessBackend>(1.0 / options.fps);
            headless = head.get();
            made = std::move(head);
        }
        eng = std::make_unique<engine::Engine>(std::move(made));
        resLoad = std::make_unique<ResLoadMgr>();
        resources = std::make_unique<ResourceMgr>();
        bool ready = false;
        BResources::Load(writable.string(), [&] { ready = true; });
        songimport::InstallLocalSongResources(playerData);
        for (int i = 0; i < 10 && !ready; ++i) eng->Frame();
        if (!ready) {
            error = "the resource packages under " + engine::Paths::contentPath() + " could not be opened";
            return false;
        }
        tables = std::make_unique<TableMgr>(std::filesystem::path(engine::Paths::contentPath()));
        tables->SetTextSource(std::make_shared<BResourcesTextSource>());
        if (!tables->LoadTables(tables->CollectTables())) {
            error = "the game's tables could not be read";
            return false;
        }
        songimport::AddLocalSongs(*tables, playerData, false);
        return true;
    }

    const Music_TableItem* FindSong(const std::string& song) const {
        int32_t id = 0;
        const bool numeric = !song.empty() && std::all_of(song.begin(), song.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                             song.size() < 9;
        if (numeric) id = std::stoi(song);
        for (const Music_TableItem* row : tables->MusicTable.Items()) {
            if ((numeric && row->id == id) || row->name == song) return row;
        }
        return nullptr;
    }

    std::string SongNames() const {
        std::string names;
        for (const Music_TableItem* row : tables->MusicTable.Items()) names += (names.empty() ? "" : ", ") + row->name;
        return names;
    }

    std::filesystem::path writable;
    std::unique_ptr<engine::Engine> eng;
    engine::HeadlessBackend* headless = nullptr;
    std::unique_ptr<ResLoadMgr> resLoad;
    std::unique_ptr<ResourceMgr> resources;
    std::unique_ptr<TableMgr> tables;
};

// A lane key pressed or let go in the window: the same keys a player uses, so the SDL backend reads
// and stamps them itself (on its next look, which is up to a frame after the wanted moment).
void PushLaneKey(int lane, bool down) {
    static const SDL_Scancode codes[4] = {SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_J, SDL_SCANCODE_K};
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = codes[lane];
    e.key.keysym.sym = SDL_GetKeyFromScancode(codes[lane]);
    e.key.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

// ---------------------------------------------------------------- the player at the frame loop

class Player {
public:
    static constexpr int START_FINGER = 80;

    Player(PlayWorld& w, const PlayOptions& o, const PlayExtras& x, PlayResult& r) : world(w), options(o), extras(x), result(r) {}

    void Attach(BattleMainController& battle, BattleStandInWindows& standIn) {
        controller = &battle;
        windows = &standIn;
    }

    // Runs frames until the asked passes are played or the battle ends; false if it got stuck.
    bool Play(uint32_t seed) {
        std::mt19937 jitter(seed);
        BattleMainController& battle = *controller;
        for (int i = 0; i < 600 && battle.GetState() != BattleState::Prepare; ++i) {
            world.eng->Frame();
            if (battle.Halted()) break;
        }
        if (battle.GetState() != BattleState::Prepare) {
            result.problem = std::string("the battle did not get ready (state ") + BattleStateName(battle.GetState()) + ")";
            return false;
        }
        BattleRunController& run = *battle.RunController();
        run.onJudgedPress = [&](const BattleJudgedPress& press) { OnPress(press); };
        result.startMs = run.SampleRate > 0 ? battle.musicStartSample / run.SampleRate * 1000.0 : 0.0;
        if (extras.scriptFromChart) {
            std::shared_ptr<VexaBattleData> chart = battle.Preloader()->GetBattleData();
            script = extras.scriptFromChart(*chart, Division(), run.SampleRate);
            for (PlayScriptEntry& e : script) e.ms += result.startMs;
        } else {
            script = options.script;
        }
        // Whole microseconds of the music, as a replay keeps them, so a replay of this run presses
        // at the very same moments.
        for (PlayScriptEntry& e : script) e.ms = std::round(e.ms * 1000.0) / 1000.0;
        if (options.replay && battle.replayLog.chartHash != options.replay->log.chartHash) {
            chartDiffers = true;
            return false;
        }
        const double clipSeconds = ClipSeconds();
        // A battle that stops moving is stopped: plenty of time for every pass, lead-in and revive.
        const double limit = (options.loops + 2) * (clipSeconds + 20.0) + 120.0;
        bool endAsked = false;
        const double startedAt = world.eng->backend().RealTime();
        BattleState previous = battle.GetState();
        bool afterRestart = false;
        while (world.eng->backend().RealTime() - startedAt < limit) {
            const BattleState state = battle.GetState();
            if (state == BattleState::End) break;
            if (state != previous) {
                if (state == BattleState::EndToStart) ++result.passes;
                if (state == BattleState::ReStart) afterRestart = true;
                if (state != BattleState::Prepare && state != BattleState::ReStart) startPressed = false;
                if (state != BattleState::Die) dieAnswered = false;
                if (state == BattleState::ReStart) DropPastScript();
                previous = state;
            }
            if (!endAsked && result.passes >= options.loops) {
                // The asked passes are played: the player leaves, as from the result of a failure.
                battle.SwitchState(BattleState::End);
                endAsked = true;
                break;
            }
            if ((state == BattleState::Prepare || state == BattleState::ReStart) && !startPressed && !options.replay) PressStart();
            if (state == BattleState::Die && !dieAnswered && !windows->opened.empty() && windows->opened.back() == "BattleReliveUI") {
                bool revive = options.revive;
                if (options.replay) {
                    const auto& answers = options.replay->log.revives;
                    revive = nextRevive < answers.size() && answers[nextRevive].taken;
                    ++nextRevive;
                }
                if (revive) {
                    Post([](BattleCmdFactory& f) { return f.CreateReliveCmd({}, 0.0f, BattleCmdLevel::Normal); });
                } else {
                    Post([](BattleCmdFactory& f) { return f.CreateEndCmd({}, 0.0f, BattleCmdLevel::Normal); });
                }
                windows->opened.clear();
                dieAnswered = true;
            }
            const double step = NextStep(jitter);
            ScheduleStallsAndPauses(step);
            if (options.replay) {
                ScheduleReplay(step);
            } else {
                ScheduleScript(step);
            }
            if (world.headless) world.headless->SetStep(step);
            world.eng->Frame();
            ReleasePendingStart();
            if (battle.Halted()) {
                result.problem = "the battle stopped on data it cannot play";
                break;
            }
            if (battle.GetState() == BattleState::Run && battle.AudioManager()->IsPlaying()) {
                const double ms = FieldMinusMusicMs();
                result.runFrames.emplace_back(world.eng->backend().RealTime(), ms);
                if (afterRestart) {
                    result.restartFieldMs.push_back(ms);
                    result.restartTimes.push_back(world.eng->backend().RealTime());
                    afterRestart = false;
                }
            }
            if (BattleScoreCollector* score = battle.ScoreCollector()) result.bestCombo = std::max(result.bestCombo, score->Combo());
        }
        if (battle.practice && battle.GetState() == BattleState::End) result.passes = 1;
        if (battle.GetState() != BattleState::End && result.problem.empty()) {
            result.problem = std::string("the run did not end in time (state ") + BattleStateName(battle.GetState()) + ")";
        }
        if (BattleScoreCollector* score = battle.ScoreCollector()) {
            result.score = score->Score();
            result.accuracy = score->accuracy.Summary();
        }
        result.medal = DataMonitorCenter::Instance().GetAs<int>("BattleMedal").value_or(0);
        return result.problem.empty();
    }

    // A replay's chart hash is not the one its song and seed give now.
    bool chartDiffers = false;

private:
    double Division() const {
        const BattleRunController& run = *controller->RunController();
        return static_cast<double>(run.CurrentBaseBeat()) * run.SamplePerBeat;
    }
    double Rate() const { return static_cast<double>(controller->RunController()->SampleRate); }
    double Speed() const { return controller->playSpeed; }
    double ClipSeconds() const {
        engine::AudioSource* music = controller->AudioManager()->Source();
        auto clip = music ? music->clip() : nullptr;
        return clip && clip->frequency > 0 ? static_cast<double>(clip->samples()) / clip->frequency : 600.0;
    }
    int32_t Pass() const { return controller->loopCount + 1; }

    // Where the music stands (samples of this pass): the audio while it plays, the field after it.
    double MusicSample() const {
        if (controller->GetState() == BattleState::Run) return controller->AudioManager()->ExactSample();
        return (controller->RunController()->headLineBeatDiv - controller->HeadLineAtSample(0.0)) * Division();
    }
    double FieldMinusMusicMs() const {
        const double field = (controller->RunController()->headLineBeatDiv - controller->HeadLineAtSample(0.0)) * Division();
        return (field - controller->AudioManager()->ExactSample()) / Rate() / Speed() * 1000.0;
    }

    double NextStep(std::mt19937& jitter) const {
        if (!options.frameTimesMs) return 1.0 / options.fps;
        const auto [lo, hi] = *options.frameTimesMs;
        // The generator's words mapped by hand, so a seed gives the same frames everywhere.
        const double u = static_cast<double>(jitter()) / 4294967296.0;
        return (lo + (hi - lo) * u) / 1000.0;
    }

    // The real moment `sound` seconds of music after `now`, the stalls (which play nothing) skipped.
    double RealAfter(double now, double sound) const {
        double t = now;
        double left = std::max(0.0, sound);
        for (const auto& [from, to] : stalls) {
            if (to <= t) continue;
            if (from >= t + left) break;
            left -= std::max(0.0, from - t);
            t = std::max(t, to);
        }
        return t + left;
    }

    void ScheduleStallsAndPauses(double step) {
        if (controller->GetState() != BattleState::Run || Pass() != 1 || !world.headless) return;
        const double now = world.eng->backend().RealTime();
        const double sample = MusicSample();
        const double reach = sample + Speed() * Rate() * step;
        for (size_t i = 0; i < options.stalls.size(); ++i) {
            if (stallDone.size() <= i) stallDone.resize(options.stalls.size(), false);
            const double at = options.stalls[i].second * Rate();
            if (stallDone[i] || at > reach) continue;
            const double from = RealAfter(now, (at - sample) / (Speed() * Rate()));
            const double seconds = options.stalls[i].first / 1000.0;
            world.headless->StallAudio(from, seconds);
            stalls.emplace_back(from, from + seconds);
            result.stallEnds.push_back(from + seconds);
            std::sort(stalls.begin(), stalls.end());
            stallDone[i] = true;
        }
        for (size_t i = 0; i < extras.pauseAtSeconds.size(); ++i) {
            if (pauseDone.size() <= i) pauseDone.resize(extras.pauseAtSeconds.size(), false);
            if (pauseDone[i] || extras.pauseAtSeconds[i] * Rate() > reach) continue;
            // Paused for the next frame, resumed on the one after (the battle then waits for the press).
            world.headless->SetPause(true);
            world.headless->At(world.eng->frameCount + 2, [](engine::HeadlessBackend& b) { b.SetPause(false); });
            pauseDone[i] = true;
        }
    }

    bool Moving() const {
        const BattleState state = controller->GetState();
        return state == BattleState::Start || state == BattleState::Run || state == BattleState::MusicEnd;
    }

    // The real moment a change meant for `ms` of this pass's music happens, when it falls within the
    // coming frame (the one place both a script and a replay are placed on the music, so a replay of
    // a run presses at the same moments).
    std::optional<double> DueAt(double ms, double step) const {
        const double now = world.eng->backend().RealTime();
        const double sample = MusicSample();
        const double perSecond = Speed() * Rate();
        const double at = ms / 1000.0 * Rate();
        if (at > sample + perSecond * step) return std::nullopt;
        return std::max(now, RealAfter(now, (at - sample) / perSecond));
    }

    void ScheduleScript(double step) {
        const int32_t pass = Pass();
        while (next < script.size() && script[next].pass < pass) ++next;  // passes gone by
        if (!Moving()) return;
        for (auto it = startUps.begin(); it != startUps.end();) {
            if (it->pass != pass) {
                it = startUps.erase(it);
                continue;
            }
            const std::optional<double> when = DueAt(it->ms, step);
            if (!when) {
                ++it;
                continue;
            }
            world.headless->TouchUpAt(*when, START_FINGER);
            it = startUps.erase(it);
        }
        while (next < script.size() && script[next].pass == pass) {
            const PlayScriptEntry& e = script[next];
            const std::optional<double> when = DueAt(e.ms, step);
            if (!when) break;
            if (world.headless) {
                world.headless->LaneKeyAt(*when, e.lane, e.down);
            } else {
                PushLaneKey(e.lane, e.down);
            }
            ++next;
        }
    }

    // A replay's touches: those made while the field stood go in as soon as it stands again (the
    // battle waits there for them); the others at their moments on the music.
    void ScheduleReplay(double step) {
        if (!world.headless) return;
        const std::vector<ReplayTouch>& touches = options.replay->log.touches;
        const int32_t pass = Pass();
        while (nextTouch < touches.size() && touches[nextTouch].pass < pass) ++nextTouch;
        const BattleState state = controller->GetState();
        const double now = world.eng->backend().RealTime();
        if (state == BattleState::Prepare || state == BattleState::ReStart) {
            while (nextTouch < touches.size() && touches[nextTouch].pass == pass && touches[nextTouch].wait) Inject(touches[nextTouch++], now);
            return;
        }
        if (!Moving()) return;
        while (nextTouch < touches.size() && touches[nextTouch].pass == pass && !touches[nextTouch].wait) {
            const ReplayTouch& t = touches[nextTouch];
            const std::optional<double> when = DueAt(static_cast<double>(t.us) / 1000.0, step);
            if (!when) break;
            Inject(t, *when);
            ++nextTouch;
        }
    }

    void Inject(const ReplayTouch& t, double when) {
        // Shares of the screen back to the very pixel they were taken from.
        const engine::Vector2 at{static_cast<float>(t.x * world.headless->screenWidth()),
                                 static_cast<float>(t.y * world.headless->screenHeight())};
        switch (t.kind) {
            case ReplayTouch::Kind::Down: world.headless->TouchDownAt(when, t.finger, at); break;
            case ReplayTouch::Kind::Move: world.headless->TouchMoveAt(when, t.finger, at); break;
            case ReplayTouch::Kind::Up: world.headless->TouchUpAt(when, t.finger); break;
        }
    }

    // After a restart the music stands at the head tile: what the script meant for earlier moments
    // has gone by (the battle's own start press replaces the head tile's press).
    void DropPastScript() {
        startUps.clear();
        const int32_t pass = Pass();
        const double sample = controller->AudioManager()->ExactSample() + 0.02 * Rate();
        while (next < script.size() && (script[next].pass < pass || (script[next].pass == pass && script[next].ms / 1000.0 * Rate() <= sample)))
            ++next;
    }

    void PressStart() {
        BattleRunController& run = *controller->RunController();
        if (!run.IsHeadNodeValid()) return;
        BattleNodeBase* head = run.GetNode(run.GetHeadNodeIndex());
        if (!head || !head->StartFlag || !head->NodeData || head->NodeData->blocks.empty()) return;
        // The block still to press: a failure can leave the head tile partly played (one half of a
        // double tile, the main block of an accompanied one), and a pressed block takes no press.
        const size_t index = UnpressedBlock(*head);
        const VexaBlockData& block = head->NodeData->blocks[index];
        const int lane = block.trackId;
        const double now = world.eng->backend().RealTime();
        const bool holds = head->Type() == PlayNodeType::Long || (head->Type() == PlayNodeType::Accompany && (index == 0 || block.length > 1.0f));
        const double hold = holds ? block.length * Division() / (Speed() * Rate()) : 0.03;
        if (world.headless) {
            // A finger half a division up the block, as a player taps it (a lane key would press at
            // the judge line, the tile's very edge while it waits there); a long tile takes a press
            // only near its start, so never its middle.
            const float y = run.ConvertToNormalizeY(block.start + std::min(block.length, 1.0f) * 0.5f);
            const engine::Vector2 at{BattleNodeBase::LaneCentre(lane) * static_cast<float>(world.headless->screenWidth()),
                                     y * static_cast<float>(world.headless->screenHeight())};
            world.headless->TouchDownAt(now, START_FINGER, at);
            // Let go at a whole microsecond of the music, as a replay keeps it.
            const double upMs = (MusicSample() + hold * Speed() * Rate()) / Rate() * 1000.0;
            startUps.push_back({Pass(), std::round(upMs * 1000.0) / 1000.0, lane, false});
        } else {
            PushLaneKey(lane, true);
            pendingStartUp = lane;
        }
        startPressed = true;
    }

    static size_t UnpressedBlock(const BattleNodeBase& node) {
        const size_t count = node.NodeData->blocks.size();
        if (const auto* dbl = dynamic_cast<const BattleDoubleNode*>(&node)) {
            for (size_t i = 0; i < count; ++i) {
                if (!dbl->AlreadyClick(static_cast<int32_t>(i))) return i;
            }
        } else if (const auto* acc = dynamic_cast<const BattleAccompanyNode*>(&node)) {
            if (!acc->MainPress()) return 0;
            for (size_t i = 1; i < count; ++i) {
                if (!acc->AdditionalPress(static_cast<int32_t>(i))) return i;
            }
        }
        return 0;
    }

    void OnPress(const BattleJudgedPress& press) {
        BattleMainController& battle = *controller;
        PlayTouch touch;
        touch.pass = Pass();
        touch.lane = press.trackId;
        const double judgeLine = press.headLine + battle.judgeLineOffset;
        const double origin = battle.HeadLineAtSample(0.0) + battle.judgeLineOffset;
        const double msPerDivision = Division() / Rate() * 1000.0;
        // The graded moment is the press taken back by the audio offset; the press itself is that
        // much later on the music.
        touch.ms = (judgeLine - origin) * msPerDivision + engine::PlayerOffsets::audioMs() * Speed();
        touch.offsetMs = (judgeLine - press.blockStart) * msPerDivision / Speed();
        touch.quality = QualityName(press.quality);
        result.touches.push_back(touch);
    }

    template <class Make>
    void Post(Make make) {
        BattleCmdManager& queue = *controller->CMDManager();
        queue.AddCmd(make(queue.Factory()));
    }

    PlayWorld& world;
    const PlayOptions& options;
    const PlayExtras& extras;
    PlayResult& result;
    BattleMainController* controller = nullptr;
    BattleStandInWindows* windows = nullptr;
    std::vector<PlayScriptEntry> script;
    size_t next = 0;
    std::vector<PlayScriptEntry> startUps;
    size_t nextTouch = 0, nextRevive = 0;
    std::vector<std::pair<double, double>> stalls;
    std::vector<bool> stallDone, pauseDone;
    bool startPressed = false;
    bool dieAnswered = false;
    int pendingStartUp = -1;

public:
    // In the window a start press is let go on the next frame.
    void ReleasePendingStart() {
        if (pendingStartUp >= 0 && !world.headless) PushLaneKey(pendingStartUp, false);
        pendingStartUp = -1;
    }
};

}  // namespace

bool PlaySong(const PlayOptions& asked, PlayResult& result, std::string& error, const PlayExtras& extras) {
    // A replay brings everything that decides the battle with it.
    PlayOptions options = asked;
    if (const BattleReplay* replay = asked.replay.get()) {
        options.song = std::to_string(replay->songId);
        options.seed = replay->seed;
        options.autoPlay = replay->log.run.autoPlay;
        options.loops = replay->log.run.loops > 0 ? replay->log.run.loops : std::max(1, replay->result.passes + 1);
        options.fps = replay->log.run.fps;
        options.frameTimesMs = replay->log.run.frameTimesMs;
        options.stalls = replay->log.run.stalls;
        options.audioOffsetMs = replay->audioOffsetMs;
        options.script.clear();
        options.window = false;
    }
    PlayWorld world;
    if (!world.Open(options, error)) return false;
    const Music_TableItem* row = world.FindSong(options.song);
    if (!row) {
        error = "no song '" + options.song + "' (songs: " + world.SongNames() + ")";
        return false;
    }
    if (options.replay && row->name != options.replay->song) {
        error = "the replay names the song '" + options.replay->song + "', but its song id " + std::to_string(row->id) +
                " is '" + row->name + "' here";
        return false;
    }
    result.song = row->name;
    result.seed = options.seed ? *options.seed : std::random_device{}();

    engine::PlayerOffsets::Load();
    engine::PlayerOffsets::SetAudioMs(options.audioOffsetMs);
    engine::PlayerOffsets::SetVisualMs(options.replay ? options.replay->visualOffsetMs : 0);
    BattlePreloader* preloader = BattlePreloader::Instance();
    if (!preloader) {
        error = "the battle preloader could not be made";
        return false;
    }
    preloader->SetSeed(result.seed);
    if (extras.reliveSlowDownDuration >= 0) preloader->reliveSlowDownDuration = extras.reliveSlowDownDuration;

    BattleStandInWindows windows;
    BuildBattleScene(*engine::Scene::Active(), &windows);
    auto* battle = engine::FindObjectOfType<BattleMainController>();
    if (!battle) {
        error = "the battle scene could not be built";
        return false;
    }
    auto services = std::make_shared<BattleViewServices>(&windows);
    services->fallbackMusicId = row->id;
    services->practice = options.practice;
    result.practice = options.practice;
    battle->SetServices(services);
    battle->isAuto = options.autoPlay;
    battle->replayLog.run = ReplayRun{options.loops, options.autoPlay, options.fps, options.frameTimesMs, options.stalls};

    Player player(world, options, extras, result);
    player.Attach(*battle, windows);
    player.Play(result.seed);
    // Taken now: the engine goes with the world when this returns.
    if (options.stats) result.frameStatsJson = world.eng->frameStats().Json();
    preloader->SetSeed(std::nullopt);
    engine::PlayerOffsets::SetAudioMs(0);
    engine::PlayerOffsets::SetVisualMs(0);
    if (player.chartDiffers) {
        error = "the replay was played on another chart than the song '" + row->name + "' gives with seed " +
                std::to_string(result.seed) + " now (the song changed since, or the replay was edited); it is not replayed";
        return false;
    }
    std::vector<std::string> warnings;
    result.history = PlayHistory::Read(world.writable.string(), warnings);
    if (!result.history.empty() && !result.history.back().replay.empty()) {
        result.replayName = result.history.back().replay;
        std::ifstream in(world.writable / BattleReplay::FOLDER / result.replayName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        result.replayText = text.str();
    }
    return true;
}

}  // namespace game
