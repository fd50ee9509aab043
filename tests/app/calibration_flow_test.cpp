// Timing as a player meets it in the window: the real SDL backend (offscreen video, no sound device, a
// clock that moves only while the backend waits) and SDL events pushed at chosen moments between
// frames. The battle grades lane keys at their own moments; the song list's TIMING check measures
// taps on lane keys or the screen against its click track.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/GameFlow.h"
#include "game/GameRoot.h"
#include "battle/BattleAudioManager.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/VexaBattleData.h"
#include "engine/core/FindObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/render/Text.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "resources/BResources.h"
#include "tables/TableMgr.h"
#include "ui/windows/CalibrationUI.h"
#include "ui/windows/UIMgr.h"

using namespace game;
using sdlflow::WindowOpen;
using sdlflow::Part;
using sdlflow::MouseEvent;
using sdlflow::KeyEvent;

namespace {

// Time moves only while the backend waits; scripted events are queued at their exact moments.
class ScriptedClock : public engine::SdlClock {
public:
    double Now() override { return now_; }
    void Wait(double seconds) override {
        double until = now_ + std::max(seconds, 0.0);
        if (!due_.empty()) until = std::min(until, std::max(now_, due_.front().first));
        now_ = std::max(until, std::nextafter(now_, 1e300));
        while (!due_.empty() && due_.front().first <= now_) {
            SDL_PushEvent(&due_.front().second);
            due_.erase(due_.begin());
        }
    }
    // At backend time `at` (the backend counts from 0 at its start, as this clock does).
    void At(double at, SDL_Event e) {
        due_.push_back({at, e});
        std::stable_sort(due_.begin(), due_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }
    bool idle() const { return due_.empty(); }

private:
    double now_ = 0;
    std::vector<std::pair<double, SDL_Event>> due_;
};

class CalibrationFlowTest : public sdlflow::GameFlowTest {
protected:
    // A returning player's game, on the song list.
    void LaunchToTheSongList() {
        Launch();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunUntil([] { return TableMgr::singleton() && TableMgr::singleton()->GetMusicTable().GetItemByID(1); }, 600));
        // Song 1 played before: the game opens on the song list.
        ASSERT_TRUE(PlayerDataMgr::singleton()->EnterStage(1));
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "MainScene" && WindowOpen("MainUI"); }, 60 * 20));
    }

    void Launch() {
        auto c = std::make_unique<ScriptedClock>();
        clock = c.get();
        GameFlowTest::Launch({}, std::move(c));
    }

    static std::string TextOf(engine::GameObject* go) {
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "";
    }

    // Opens the window from the header, runs the SOUND pass with a tap `offsetMs(beat)` after every
    // click (on the click track's clock), made by `tap` (down at the moment, up 80 ms later).
    void RunTheSoundPass(const std::function<double(int)>& offsetMs, const std::function<SDL_Event(bool)>& tap) {
        Click(Part("MainUI", "Header/TimingBtn"), "the header's TIMING button");
        ASSERT_TRUE(RunUntil([] { return WindowOpen("CalibrationUI"); }, 10));
        Click(Part("CalibrationUI", "Controls/AudioBtn"), "SOUND");
        auto* source = Part("CalibrationUI", "Click")->GetComponent<engine::AudioSource>();
        ASSERT_TRUE(source->isPlaying()) << "the click track plays";
        EXPECT_FALSE(source->mute());
        // Where the track is now, as the player hears it: the clicks' moments on the backend clock.
        const double heard = source->exactSamples() / source->clip()->frequency;
        const double frameTime = eng->input().frameTime;
        for (int beat = 0; beat < TapCalibration::kBeats; ++beat) {
            double at = frameTime + TapCalibration::ClickTime(beat) + offsetMs(beat) / 1000.0 - heard;
            clock->At(at, tap(true));
            clock->At(at + 0.08, tap(false));
        }
        auto* ui = UIMgr::singleton()->FindUIObject<CalibrationUI>("CalibrationUI");
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(RunUntil([&] { return ui->running() == CalibrationUI::Pass::None; }, 60 * 15));
        EXPECT_TRUE(clock->idle());
    }

    ScriptedClock* clock = nullptr;
};

TEST_F(CalibrationFlowTest, LaneKeysBetweenFramesAreGradedAtTheirOwnMoments) {
    // A new player goes straight into song 1. Press its start tile, then the next three tiles with lane
    // keys at moments between frames, each a chosen amount off the music: the judge must find exactly
    // those amounts, not where the frames fell.
    Launch();
    using game::BattleState;
    auto battle = [] { return engine::FindObjectOfType<BattleMainController>(); };
    ASSERT_TRUE(RunUntil([&] { return battle() && battle()->GetState() == BattleState::Prepare; }, 60 * 60));
    eng->Frame();
    BattleRunController* run = battle()->RunController();
    BattleNodeBase* start = run->GetNode(run->GetHeadNodeIndex());
    ASSERT_NE(start, nullptr);
    const float y = run->ConvertToNormalizeY((start->Start + start->End) * 0.5f);
    const SDL_Point at = WindowPixel({BattleNodeBase::LaneCentre(start->NodeData->blocks.front().trackId) * static_cast<float>(sdl->viewport().w),
                                      y * static_cast<float>(sdl->viewport().h)});
    SDL_Event down = MouseEvent(true, at, windowId), up = MouseEvent(false, at, windowId);
    SDL_PushEvent(&down);
    eng->Frame();
    SDL_PushEvent(&up);
    ASSERT_TRUE(RunUntil([&] { return battle()->GetState() == BattleState::Run; }, 600));

    std::vector<BattleJudgedPress> graded;
    run->onJudgedPress = [&](const BattleJudgedPress& p) { graded.push_back(p); };
    BattleMainController& b = *battle();
    const double division = static_cast<double>(run->CurrentBaseBeat()) * run->SamplePerBeat;
    const double perSecond = static_cast<double>(run->SampleRate) * b.playSpeed;
    const double sample = b.AudioManager()->ExactSample(), now = eng->input().frameTime;
    const std::vector<double> offsetsMs{0.0, 9.5, -7.25};
    const SDL_Keycode keys[4] = {SDLK_d, SDLK_f, SDLK_j, SDLK_k};
    std::vector<int> nodes;
    for (int id = run->GetHeadNodeIndex(); id < run->NodeCount() && nodes.size() < offsetsMs.size(); ++id) {
        BattleNodeBase* node = run->GetNode(id);
        ASSERT_NE(node, nullptr);
        if (node->Type() == PlayNodeType::Start) continue;
        ASSERT_EQ(node->Type(), PlayNodeType::Single) << "song 1 opens with single tiles";
        const VexaBlockData& block = node->NodeData->blocks.front();
        // The music sample at which the block reaches the judge line, then its moment on the backend clock.
        const double target = (block.start - b.judgeLineOffset - b.HeadLineAtSample(0.0)) * division;
        const double when = now + (target - sample) / perSecond + offsetsMs[nodes.size()] / 1000.0;
        ASSERT_GT(when, now + 0.05) << "the tile is still ahead";
        clock->At(when, KeyEvent(true, keys[block.trackId], windowId));
        clock->At(when + 0.04, KeyEvent(false, keys[block.trackId], windowId));
        nodes.push_back(id);
    }
    ASSERT_TRUE(RunUntil([&] { return graded.size() >= offsetsMs.size(); }, 60 * 20))
        << graded.size() << " graded; battle " << BattleStateName(battle() ? battle()->GetState() : BattleState::Default)
        << ", events left " << !clock->idle() << ", now " << now << " sample " << sample;
    const double msPerDivision = division / run->SampleRate * 1000.0;
    for (size_t i = 0; i < offsetsMs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "press " << i);
        EXPECT_EQ(graded[i].nodeId, nodes[i]);
        const double offset = (graded[i].headLine + b.judgeLineOffset - graded[i].blockStart) * msPerDivision / b.playSpeed;
        EXPECT_NEAR(offset, offsetsMs[i], 0.05);
    }
}

TEST_F(CalibrationFlowTest, SixteenSteadyLaneKeyTapsThirtyMillisecondsLateSetTheAudioOffset) {
    LaunchToTheSongList();
    ASSERT_DOUBLE_EQ(engine::PlayerOffsets::audioMs(), 0.0);
    RunTheSoundPass([](int beat) { return 30.0 + (beat % 3 - 1) * 4.0; },
                    [this](bool down) { return KeyEvent(down, SDLK_f, windowId); });
    auto* ui = UIMgr::singleton()->FindUIObject<CalibrationUI>("CalibrationUI");
    ASSERT_EQ(ui->result().offsetsMs.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(ui->result().offsetsMs[i], 30.0 + (static_cast<int>(i) % 3 - 1) * 4.0, 1e-6) << "tap " << i;
    EXPECT_TRUE(ui->result().accepted);
    EXPECT_NEAR(ui->result().meanMs, 29.75, 1e-6);
    EXPECT_LT(ui->result().spreadMs, 20.0);
    EXPECT_NE(TextOf(Part("CalibrationUI", "Panel/ResultTxt")).find("16 of 16"), std::string::npos);
    Click(Part("CalibrationUI", "Controls/ApplyBtn"), "SET AUDIO +30 ms");
    EXPECT_DOUBLE_EQ(engine::PlayerOffsets::audioMs(), 30.0);
    EXPECT_DOUBLE_EQ(engine::PlayerOffsets::visualMs(), 0.0) << "the sound pass sets only the audio offset";
    engine::Preferences::Reload();
    EXPECT_DOUBLE_EQ(engine::PlayerOffsets::audioMs(), 30.0) << "stored at once";
}

TEST_F(CalibrationFlowTest, ScreenTapsSpreadSixtyMillisecondsAreRefused) {
    LaunchToTheSongList();
    const SDL_Point pad = WindowPixel({static_cast<float>(sdl->viewport().w) / 2, static_cast<float>(sdl->viewport().h) * 0.9f});
    RunTheSoundPass([](int beat) { return beat % 2 == 0 ? 60.0 : -60.0; },
                    [this, pad](bool down) { return MouseEvent(down, pad, windowId); });
    auto* ui = UIMgr::singleton()->FindUIObject<CalibrationUI>("CalibrationUI");
    ASSERT_EQ(ui->result().offsetsMs.size(), 16u) << "every screen tap counted";
    EXPECT_NEAR(ui->result().spreadMs, 60.0, 1e-6);
    EXPECT_FALSE(ui->result().accepted);
    EXPECT_FALSE(Part("CalibrationUI", "Controls/ApplyBtn")->activeInHierarchy()) << "nothing to accept";
    EXPECT_NE(TextOf(Part("CalibrationUI", "Panel/StatusTxt")).find("Too uneven"), std::string::npos);
    EXPECT_DOUBLE_EQ(engine::PlayerOffsets::audioMs(), 0.0);
}

}  // namespace
