/*
 * Exercises the engine's seeded random numbers, identifiers, stored preferences and the settings
 * built on them, the device facts and the scripted touch input. Most of the state is reached
 * through static calls, so it outlives single statements and one step sets the scene for the next.
 * The persistence tests share a pattern: change a value, save if the setter does not, call Reload
 * to drop what is in memory, then read again, so that a match can only have come from storage. The
 * touch test instead steps the engine frame by frame and looks at the input after each one.
 */
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "EngineFixture.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/core/Random.h"
#include "engine/input/InputBindings.h"
#include "engine/system/Device.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"

using namespace engine;

// Adds nothing to the base fixture: it gives these tests their group name, and dataDir, backend
// and Frames come from outside this class.
class SystemTest : public EngineTest {};

TEST_F(SystemTest, RandomIsReproducibleFromItsSeedAndRespectsBounds) {
    Random::InitState(1234);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 4));
    Random::InitState(1234);
    std::vector<int> b;
    for (int i = 0; i < 100; ++i) b.push_back(Random::Range(0, 4));
    EXPECT_EQ(a, b);
    std::set<int> seen(a.begin(), a.end());
    // With the seed fixed, the hundred draws are the same on every run, so expecting all four
    // values to turn up cannot fail now and then.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3})) << "the upper bound is exclusive";
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

TEST_F(SystemTest, GuidsAreWellFormedAndDistinct) {
    std::string g1 = Guid::NewGuid(), g2 = Guid::NewGuid();
    EXPECT_TRUE(Guid::IsGuid(g1));
    EXPECT_NE(g1, g2);
    // Index 14 opens the third group (8 digits, a dash, 4 digits, a dash), where a random GUID
    // carries its version, 4.
    EXPECT_EQ(g1[14], '4');
    EXPECT_FALSE(Guid::IsGuid("not-a-guid"));
    // The dashes and length are right here, but z is no hexadecimal digit, so a check of the shape
    // alone would not do.
    EXPECT_FALSE(Guid::IsGuid("zzzzzzzz-zzzz-4zzz-8zzz-zzzzzzzzzzzz"));
}

TEST_F(SystemTest, PreferencesPersistAcrossReloads) {
    Preferences::SetInt("GameQuality", 2);
    Preferences::SetString("name", "x");
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    // The fallback differs from the stored 2, so a lost value would show as -1.
    EXPECT_EQ(Preferences::GetInt("GameQuality", -1), 2);
    EXPECT_EQ(Preferences::GetString("name"), "x");
    EXPECT_EQ(Preferences::GetInt("missing", 7), 7);
    EXPECT_FALSE(Preferences::HasKey("missing"));
}

TEST_F(SystemTest, PlayerOffsetsComeFromTheCurrentDataFolderAndStayInRange) {
    // Two profiles: the offsets follow the folder the preferences are read from.
    auto other = dataDir / "other";
    std::filesystem::create_directories(other);
    std::filesystem::create_directories(dataDir);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Reload.
    std::ofstream(dataDir / "preferences.json") << R"({"AudioOffsetMs": 25.5, "VisualOffsetMs": -12})";
    std::ofstream(other / "preferences.json") << R"({"AudioOffsetMs": 900, "VisualOffsetMs": -301})";
    Preferences::Reload();
    PlayerOffsets::Load();
    EXPECT_DOUBLE_EQ(PlayerOffsets::audioMs(), 25.5);
    EXPECT_DOUBLE_EQ(PlayerOffsets::visualMs(), -12.0);
    // The folder changes before Reload, so the next read comes from the second profile.
    // PlayerOffsets::Load is not called again: the offsets must follow by themselves, 900 becoming
    // 300 and -301 becoming -300.
    Paths::SetPersistentDataPath(other.string());
    Preferences::Reload();
    EXPECT_DOUBLE_EQ(PlayerOffsets::audioMs(), 300.0) << "a stored value out of range is held at the limit";
    EXPECT_DOUBLE_EQ(PlayerOffsets::visualMs(), -300.0);
    // Set values apply at once and are stored.
    PlayerOffsets::SetAudioMs(-40);
    // Every ordered comparison with NaN is false, so limiting the range alone may let it through;
    // it has to become 0.
    PlayerOffsets::SetVisualMs(std::nan(""));
    EXPECT_DOUBLE_EQ(PlayerOffsets::audioMs(), -40.0);
    EXPECT_DOUBLE_EQ(PlayerOffsets::visualMs(), 0.0) << "no setting is ever not a number";
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_DOUBLE_EQ(PlayerOffsets::audioMs(), -40.0);
}

TEST_F(SystemTest, DamagedPreferencesGiveTheDefaultsAndAreKeptAside) {
    // Not JSON, and JSON that is no object: both are damage.
    for (const char* bytes : {"{ not json", "[1, 2]"}) {
        SCOPED_TRACE(bytes);
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir / "preferences.json") << bytes;
        Preferences::Reload();
        // The capture opens before the first read after Reload, which is where the damage is
        // expected to be reported.
        LogCapture cap;
        EXPECT_EQ(Preferences::GetInt("GameQuality", 3), 3);
        EXPECT_TRUE(cap.ContainsSubstring("Preferences file is damaged"));
        EXPECT_TRUE(cap.ContainsSubstring("preferences.json.damaged"));
        // A save afterwards writes a fresh file and leaves the damaged copy as it was.
        Preferences::SetInt("GameQuality", 1);
        ASSERT_TRUE(Preferences::Save());
        std::ifstream aside(dataDir / "preferences.json.damaged");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        // In the second round a damaged copy from the first already exists, so the newer bytes
        // must replace it.
        EXPECT_EQ(kept, bytes);
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("GameQuality", 3), 1);
    }
}

TEST_F(SystemTest, DeviceIdentifierIsKeptPerInstall) {
    Device::ResetForTests();
    std::string id = Device::uniqueIdentifier();
    EXPECT_TRUE(Guid::IsGuid(id));
    // Forgets the identifier held in memory, so the equal one below must come from storage.
    Device::ResetForTests();
    EXPECT_EQ(Device::uniqueIdentifier(), id);
    EXPECT_EQ(Device::batteryLevel(), -1);
    Device::SetNetworkAvailable(false);
    EXPECT_EQ(Device::internetReachability(), NetworkReachability::NotReachable);
    Device::ResetForTests();
}

TEST_F(SystemTest, HeadlessScreenAndTouchScript) {
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    backend->TouchDown(3, {100, 200});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    backend->TouchMove(3, {110, 200});
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 10);
    backend->TouchUp(3);
    // A lifted finger stays listed for one frame as Ended and is gone in the next, so game code
    // gets to see the end.
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SystemTest, StoredLaneBindingsAreUsedOnlyWhenTheyAreFourDistinctAllowedInputs) {
    struct Case {
        const char* stored;
        std::array<int, 4> keys;
    };
    const std::array<int, 4> defaults = InputBindings::kDefaultKeys;
    // One bad entry rejects the whole text, not just its lane: a repeated key, a key kept for the
    // menus (41, 60), too few or too many entries, letters or a number out of range. Spaces around
    // numbers are accepted.
    for (const Case& c : {Case{"4,22,15,51", {4, 22, 15, 51}}, Case{" 4, 22,15 ,51", {4, 22, 15, 51}},
                          Case{"7,7,13,14", defaults}, Case{"41,9,13,14", defaults}, Case{"60,9,13,14", defaults},
                          Case{"7,9,13", defaults}, Case{"7,9,13,14,15", defaults}, Case{"d,f,j,k", defaults},
                          Case{"7,9,13,99999", defaults}, Case{"", defaults}}) {
        SCOPED_TRACE(c.stored);
        Preferences::SetString("LaneKeys", c.stored);
        Preferences::Save();
        Preferences::Reload();
        EXPECT_EQ(InputBindings::laneKeys(), c.keys);
    }
}

TEST_F(SystemTest, ALaneBindingTakenOrKeptForTheMenusIsRefusedAndLeavesTheOthers) {
    // The cases below count on the default keys, so bindings left in storage are cleared first.
    Preferences::DeleteAll();
    Preferences::Reload();
    struct Case {
        int lane, scancode;
        bool ok;
        const char* says;
    };
    // The cases run in order on the same bindings, with lanes counted from 0 in the call and from
    // 1 in the message. Lane 0 may take its own key 7 again; once it moves to 4, key 7 is free and
    // lane 1 can have it, which leaves 4, 7, 13, 14.
    for (const Case& c : {Case{0, 9, false, "F already plays lane 2"}, Case{2, 41, false, "Escape is kept for the menus"},
                          Case{2, 68, false, "F11 is kept"}, Case{2, 60, false, "F3 is kept"}, Case{4, 20, false, "no lane 5"},
                          Case{0, 7, true, "D plays lane 1"}, Case{0, 4, true, "A plays lane 1"}, Case{1, 7, true, "D plays lane 2"}}) {
        SCOPED_TRACE(c.says);
        InputBindings::Result r = InputBindings::SetLaneKey(c.lane, c.scancode);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
    EXPECT_EQ(InputBindings::laneKeys(), (std::array<int, 4>{4, 7, 13, 14}));
    EXPECT_EQ(InputBindings::LaneOfKey(7), 1);
    // Key 9 lost its lane when lane 1 moved to 7, and a key without a lane gives -1.
    EXPECT_EQ(InputBindings::LaneOfKey(9), -1);
    // The pad: the menu buttons (A, B, Start, the D-pad) never play a lane.
    for (int menu : {0, 1, 6, 11, 14}) EXPECT_FALSE(InputBindings::SetPadButton(0, menu).ok) << menu;
    EXPECT_TRUE(InputBindings::SetPadButton(0, 7).ok);
    // No Save comes before this Reload, so the setters themselves must have stored the bindings.
    Preferences::Reload();
    EXPECT_EQ(InputBindings::padButtons(), (std::array<int, 4>{7, 2, 3, 10})) << "stored at once";
    EXPECT_EQ(InputBindings::laneKeys(), (std::array<int, 4>{4, 7, 13, 14}));
}
