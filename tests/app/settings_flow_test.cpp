// The settings window as a player meets it: the real SDL backend (offscreen video, no sound device, a
// clock that moves only while the backend waits), SDL mouse and key events pushed between frames, and
// SDL's virtual joystick plugged in as a game controller. What a setting does is checked where it
// shows: the mixer's samples, the battle's graded presses, the file on disk after a restart.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/VexaBattleData.h"
#include "battle_view/TempFPS.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputBindings.h"
#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "engine/system/Paths.h"
#include "engine/system/PlayerSettings.h"
#include "engine/system/Preferences.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "resources/BResources.h"
#include "support/GameFlow.h"
#include "tables/TableMgr.h"
#include "ui/windows/FocusNavigator.h"
#include "ui/windows/SettingsUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/UIMgr.h"

using namespace game;
using namespace sdlflow;
namespace fs = std::filesystem;

namespace {

// Time moves only while the backend waits.
class ScriptedClock : public engine::SdlClock {
public:
    double Now() override { return now_; }
    void Wait(double seconds) override { now_ = std::max(now_ + std::max(seconds, 0.0), std::nextafter(now_, 1e300)); }

private:
    double now_ = 0;
};

// The game as a player starts it, on a clock that also moves on waits of nothing, from a mixer at full
// volume; the rest is the shared game fixture (GameFlow.h).
class SettingsFlowTest : public sdlflow::GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        Fresh();
    }
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (virtualIndex >= 0) SDL_JoystickDetachVirtual(virtualIndex);
        Close();
        Fresh();
        GameFlowTest::TearDown();
    }
    // What a new process starts from: nothing read yet, the mixer at full volume.
    static void Fresh() {
        engine::Preferences::Reload();
        engine::AudioSystem::SetBusVolume(engine::AudioBus::Music, 1);
        engine::AudioSystem::SetBusVolume(engine::AudioBus::Effects, 1);
        Models::ResetInstanceForTests();
        BResources::Reset();
    }

    // A returning player's game (song 1 played before), on the song list.
    void LaunchToTheSongList(bool firstStart = true) {
        Launch({}, std::make_unique<ScriptedClock>());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunUntil([] { return TableMgr::singleton() && TableMgr::singleton()->GetMusicTable().GetItemByID(1); }, 600));
        if (firstStart) {
            ASSERT_TRUE(PlayerDataMgr::singleton()->EnterStage(1));
        }
        ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 20));
    }
    void Restart() {
        Close();
        Fresh();
        LaunchToTheSongList(false);
    }

    static std::string TextOf(engine::GameObject* go) {
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "";
    }
    static std::string Setting(const std::string& path) { return TextOf(Part("SettingsUI", "Panel/" + path)); }
    static SettingsUI* Settings() { return UIMgr::singleton()->FindUIObject<SettingsUI>("SettingsUI"); }

    // A key by its place on the keyboard; `sym` is what the layout prints on it.
    SDL_Event KeyByPlace(bool down, SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN) const {
        SDL_Event e = sdlflow::KeyEvent(down, sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(scancode), windowId);
        e.key.keysym.scancode = scancode;
        return e;
    }
    void Tap(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN) {
        Push(KeyByPlace(true, scancode, sym));
        Frame();
        Push(KeyByPlace(false, scancode, sym));
        Frame();
    }
    void OpenSettings() {
        Click(Part("MainUI", "Header/SettingsBtn"), "the header's gear");
        ASSERT_TRUE(RunUntil([] { return WindowOpen("SettingsUI"); }, 10)) << "the gear opens the settings";
    }
    void ClickSetting(const std::string& path, int times = 1) {
        for (int i = 0; i < times; ++i) Click(Part("SettingsUI", "Panel/" + path), path);
    }

    // The loudness (RMS over 0.1 s from 2 s in) the mixer makes of a voice like `source`'s on `bus`.
    static double Loudness(engine::AudioSource* source, engine::AudioBus bus) {
        auto v = std::make_shared<engine::Voice>();
        v->clip = source->clip();
        v->volume = source->volume();
        v->bus = static_cast<int>(bus);
        v->playing = true;
        v->position = 2.0 * source->clip()->frequency;
        engine::Mixer mixer(48000, 2);
        std::vector<float> out(4800 * 2);
        mixer.Mix(out.data(), 4800, {v}, 0.0);
        double squares = 0;
        for (float s : out) squares += static_cast<double>(s) * s;
        return std::sqrt(squares / static_cast<double>(out.size()));
    }

    // --- the battle ---
    void StartSongOne() {
        ASSERT_NO_FATAL_FAILURE(ClickPlayOf(1));
        ASSERT_NO_FATAL_FAILURE(WaitForTheStartTileAndPressIt());
    }
    // Plays `count` tiles as GameFlowTest::PlayTiles does; every one must be graded as a press of that tile.
    void PlayGradedTiles(int count, const std::function<void(int lane, bool down)>& press) {
        BattleRunController* run = Battle()->RunController();
        std::vector<int> graded;
        run->onJudgedPress = [&](const BattleJudgedPress& p) { graded.push_back(p.nodeId); };
        std::vector<int32_t> played;
        PlayTiles(count, press, &played);
        run->onJudgedPress = nullptr;
        for (int id : played) EXPECT_NE(std::find(graded.begin(), graded.end(), id), graded.end()) << "tile " << id << " graded";
    }

    int virtualIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(SettingsFlowTest, VolumesAreHeardInTheMixerAndEverySettingSurvivesARestart) {
    LaunchToTheSongList();
    auto* preview = Part("MainUI", "Preview")->GetComponent<engine::AudioSource>();
    ASSERT_NE(preview->clip(), nullptr) << "the song list plays a preview";
    EXPECT_EQ(preview->bus(), engine::AudioBus::Music);
    const double music = Loudness(preview, engine::AudioBus::Music), effects = Loudness(preview, engine::AudioBus::Effects);
    ASSERT_GT(music, 0.01);

    OpenSettings();
    EXPECT_EQ(Setting("Music/Value"), "100 %");
    ClickSetting("Music/Minus", 5);
    ClickSetting("Effects/Minus", 7);
    EXPECT_EQ(Setting("Music/Value"), "50 %");
    EXPECT_EQ(Setting("Effects/Value"), "30 %");
    // Heard at once, each on its own bus.
    EXPECT_NEAR(Loudness(preview, engine::AudioBus::Music) / music, 0.5, 1e-3);
    EXPECT_NEAR(Loudness(preview, engine::AudioBus::Effects) / effects, 0.3, 1e-3);
    ClickSetting("Music/Plus", 9);
    EXPECT_EQ(Setting("Music/Value"), "100 %") << "held at full";
    ClickSetting("Music/Minus", 3);

    ClickSetting("AudioOffset/Plus", 3);
    ClickSetting("VisualOffset/Minus", 2);
    EXPECT_EQ(Setting("AudioOffset/Value"), "+15 ms");
    EXPECT_DOUBLE_EQ(engine::PlayerOffsets::audioMs(), 15.0);
    EXPECT_DOUBLE_EQ(engine::PlayerOffsets::visualMs(), -10.0);

    auto* fps = engine::FindObjectOfType<TempFPS>();
    ASSERT_NE(fps, nullptr);
    EXPECT_FALSE(fps->shown());
    ClickSetting("Fps/Toggle");
    ClickSetting("ColourBlind/Toggle");
    EXPECT_EQ(Setting("Fps/Toggle/Label"), "ON");
    EXPECT_TRUE(fps->shown()) << "the counter follows the switch at once";
    EXPECT_TRUE(fps->GetComponent<engine::Text>()->enabled());
    ClickSetting("Fullscreen/Toggle");
    eng->Frame();
    EXPECT_TRUE(SDL_GetWindowFlags(SDL_GetWindowFromID(windowId)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    ClickSetting("Fullscreen/Toggle");
    eng->Frame();
    EXPECT_FALSE(SDL_GetWindowFlags(SDL_GetWindowFromID(windowId)) & SDL_WINDOW_FULLSCREEN_DESKTOP);

    // The timing check is one press away and comes back here.
    ClickSetting("TimingBtn");
    ASSERT_TRUE(RunUntil([] { return WindowOpen("CalibrationUI"); }, 10));
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([] { return !WindowOpen("CalibrationUI"); }, 10));
    EXPECT_TRUE(WindowOpen("SettingsUI")) << "Escape closes the window in front";
    Click(Part("SettingsUI", "Panel/CloseBtn"), "CLOSE");
    ASSERT_TRUE(RunUntil([] { return !WindowOpen("SettingsUI"); }, 10));

    // Nothing waits for the game to quit: a crash now keeps every choice.
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FLOAT_EQ(engine::AudioSystem::busVolume(engine::AudioBus::Music), 0.7f);
    preview = Part("MainUI", "Preview")->GetComponent<engine::AudioSource>();
    ASSERT_NE(preview->clip(), nullptr);
    EXPECT_NEAR(Loudness(preview, engine::AudioBus::Music) / music, 0.7, 1e-3) << "the stored volume is heard";
    EXPECT_NEAR(Loudness(preview, engine::AudioBus::Effects) / effects, 0.3, 1e-3);
    OpenSettings();
    EXPECT_EQ(Setting("Music/Value"), "70 %");
    EXPECT_EQ(Setting("Effects/Value"), "30 %");
    EXPECT_EQ(Setting("AudioOffset/Value"), "+15 ms");
    EXPECT_EQ(Setting("VisualOffset/Value"), "-10 ms");
    EXPECT_EQ(Setting("Fps/Toggle/Label"), "ON");
    EXPECT_EQ(Setting("ColourBlind/Toggle/Label"), "ON");
    EXPECT_EQ(Setting("Fullscreen/Toggle/Label"), "OFF");
    EXPECT_EQ(engine::Preferences::GetInt("ColourBlindSafe", 0), 1);
    eng->Frame();
    EXPECT_TRUE(engine::FindObjectOfType<TempFPS>()->shown());
}

TEST_F(SettingsFlowTest, LaneKeysRebindByTheirPlaceOnTheKeyboardAndRefuseKeysTakenOrKept) {
    LaunchToTheSongList();
    OpenSettings();
    EXPECT_EQ(Setting("Keys/Lane0/Label"), "D");
    ClickSetting("Keys/Lane0");
    ASSERT_EQ(Settings()->listening(), SettingsUI::Listen::Key);
    struct Refusal {
        SDL_Scancode key;
        const char* says;
    };
    for (const Refusal& r : {Refusal{SDL_SCANCODE_F, "F already plays lane 2"}, Refusal{SDL_SCANCODE_F3, "F3 is kept for the menus"},
                             Refusal{SDL_SCANCODE_F11, "F11 is kept for the menus"}}) {
        Tap(r.key);
        EXPECT_NE(Setting("StatusTxt").find(r.says), std::string::npos) << Setting("StatusTxt");
        EXPECT_EQ(Settings()->listening(), SettingsUI::Listen::Key) << "a refused key leaves the lane waiting";
    }
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Settings()->listening(), SettingsUI::Listen::None);
    EXPECT_TRUE(WindowOpen("SettingsUI")) << "Escape keeps the old key, it does not close the window";
    EXPECT_EQ(Setting("Keys/Lane0/Label"), "D");

    // A S L ; by place. The first key prints Q on this layout (French): it is still the key left of S.
    const SDL_Scancode fresh[4] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON};
    for (int lane = 0; lane < 4; ++lane) {
        ClickSetting("Keys/Lane" + std::to_string(lane));
        Tap(fresh[lane], lane == 0 ? SDLK_q : SDLK_UNKNOWN);
        EXPECT_EQ(Settings()->listening(), SettingsUI::Listen::None);
    }
    EXPECT_EQ(Setting("Keys/Lane0/Label"), "A");
    EXPECT_EQ(Setting("Keys/Lane3/Label"), ";");
    EXPECT_EQ(engine::Preferences::GetString("LaneKeys"), "4,22,15,51");
    Click(Part("SettingsUI", "Panel/CloseBtn"), "CLOSE");
    ASSERT_TRUE(RunUntil([] { return !WindowOpen("SettingsUI"); }, 10));

    StartSongOne();
    ASSERT_FALSE(HasFatalFailure());
    PlayGradedTiles(3, [&](int lane, bool down) { Push(KeyByPlace(down, fresh[lane], lane == 0 ? SDLK_q : SDLK_UNKNOWN)); });
    ASSERT_FALSE(HasFatalFailure());
    // The old D presses nothing any more.
    eng->Frame();
    Push(KeyByPlace(true, SDL_SCANCODE_D));
    eng->Frame();
    for (const engine::TouchEvent& e : eng->input().touchEvents)
        EXPECT_FALSE(e.fingerId == 90 && e.phase == engine::TouchPhase::Began) << "D still plays lane 1";
    Push(KeyByPlace(false, SDL_SCANCODE_D));
    eng->Frame();
}

TEST_F(SettingsFlowTest, AHotPluggedGamepadMovesThroughTheMenusAndPlaysLanes) {
    // SDL hands pad buttons only to a window with keyboard focus, which an offscreen window never gets.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    LaunchToTheSongList();
    virtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(virtualIndex, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(virtualIndex);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(RunUntil([&] { return sdl->padCount() == 1; }, 10)) << "the plugged pad is opened as a game controller";
    auto pad = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick, b, 1);
        eng->Frame();
        SDL_JoystickSetVirtualButton(joystick, b, 0);
        eng->Frame();
    };
    auto* nav = engine::FindObjectOfType<FocusNavigator>();
    ASSERT_NE(nav, nullptr);
    EXPECT_FALSE(nav->frameShown());
    // The D-pad shows the focus, then moves it; up and left lead to the gear beside TIMING.
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_NE(nav->focused(), nullptr);
    eng->Frame();
    EXPECT_TRUE(nav->frameShown());
    engine::GameObject* gear = Part("MainUI", "Header/SettingsBtn");
    for (int i = 0; i < 8 && nav->focused() && nav->focused()->gameObject() != gear; ++i)
        pad(MiddleOf(*nav->focused()->gameObject()).y < MiddleOf(*gear).y - 5 ? SDL_CONTROLLER_BUTTON_DPAD_UP
            : MiddleOf(*nav->focused()->gameObject()).x > MiddleOf(*gear).x ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                                                       : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_NE(nav->focused(), nullptr);
    ASSERT_EQ(nav->focused()->gameObject(), gear);
    pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return WindowOpen("SettingsUI"); }, 10)) << "A presses the focused gear";
    // The settings' shade keeps the focus inside the window: the first press lands on its top row.
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_NE(nav->focused(), nullptr);
    EXPECT_EQ(nav->focused()->gameObject(), Part("SettingsUI", "Panel/Music/Minus"));
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Setting("Music/Value"), "90 %");

    // A lane button of the pad chosen with the pad: A and the D-pad are the menus', X is lane 2's.
    Click(Part("SettingsUI", "Panel/Pad/Lane0"), "the first pad lane");
    ASSERT_EQ(Settings()->listening(), SettingsUI::Listen::Pad);
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_NE(Setting("StatusTxt").find("A is kept for the menus"), std::string::npos) << Setting("StatusTxt");
    pad(SDL_CONTROLLER_BUTTON_X);
    EXPECT_NE(Setting("StatusTxt").find("X already plays lane 2"), std::string::npos) << Setting("StatusTxt");
    pad(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    EXPECT_EQ(Settings()->listening(), SettingsUI::Listen::None);
    EXPECT_EQ(Setting("Pad/Lane0/Label"), "L3");
    pad(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(RunUntil([] { return !WindowOpen("SettingsUI"); }, 10)) << "B goes back";

    // Down the song list until it scrolls, back up to song 1, and A plays it.
    auto* list = Part("MainUI", "ListView/SongRoot")->rectTransform();
    for (int i = 0; i < 20 && list->anchoredPosition.y <= 0; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_GT(list->anchoredPosition.y, 0) << "the focus leaving the screen scrolls the list";
    engine::GameObject *playSongOne = nullptr, *cardOne = nullptr;
    for (SongUI* s : engine::FindObjectsOfType<SongUI>())
        if (s->musicRes && s->musicRes->id == 1 && s->startBtn) {
            playSongOne = s->startBtn->gameObject();
            cardOne = s->gameObject();
        }
    ASSERT_NE(playSongOne, nullptr);
    auto on = [&](engine::GameObject* go) { return nav->focused() && nav->focused()->gameObject() == go; };
    for (int i = 0; i < 30 && !on(playSongOne) && !on(cardOne); ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    if (on(cardOne)) pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(on(playSongOne)) << "the focus comes back up to song 1's PLAY";
    pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return InScene("BattleScene") && State() == BattleState::Prepare; }, 60 * 60))
        << "A on PLAY starts the song";
    PressTheStartTile();
    ASSERT_FALSE(HasFatalFailure());
    const SDL_GameControllerButton lanes[4] = {SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_X,
                                               SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
    PlayGradedTiles(3, [&](int lane, bool down) { SDL_JoystickSetVirtualButton(joystick, lanes[lane], down ? 1 : 0); });
    ASSERT_FALSE(HasFatalFailure());
    // Pulled out while a lane is held: the lane is let go, not held for ever.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    eng->Frame();
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(virtualIndex);
    virtualIndex = -1;
    eng->Frame();
    EXPECT_EQ(sdl->padCount(), 0);
    bool released = false;
    for (const engine::TouchEvent& e : eng->input().touchEvents)
        released = released || (e.fingerId == engine::SdlInputTranslator::PAD_LANE_TOUCH_ID + 2 && e.phase == engine::TouchPhase::Ended);
    EXPECT_TRUE(released);
}

TEST_F(SettingsFlowTest, ADamagedPreferencesFileStartsWithTheDefaultsAndIsKeptAside) {
    fs::create_directories(dataDir);
    const std::string damaged = "{\"MusicVolume\": 0.2, \"LaneKeys\": \"4,22";
    std::ofstream(dataDir / "preferences.json") << damaged;
    engine::LogCapture log;
    LaunchToTheSongList();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(log.ContainsSubstring("Preferences file is damaged"));
    std::ifstream kept(dataDir / "preferences.json.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), damaged);
    OpenSettings();
    EXPECT_EQ(Setting("Music/Value"), "100 %");
    EXPECT_EQ(Setting("Keys/Lane0/Label"), "D");
    EXPECT_EQ(Setting("Pad/Lane0/Label"), "LB");
    ClickSetting("Music/Minus");
    // The new file is a good one and the damaged copy is still there.
    engine::Preferences::Reload();
    EXPECT_FLOAT_EQ(engine::PlayerSettings::musicVolume(), 0.9f);
    EXPECT_TRUE(fs::exists(dataDir / "preferences.json.damaged"));
}

}  // namespace
