// Timing files and the registry through which a song hands its timing data to the battle.
#include <gtest/gtest.h>

#include <string>

#include "battle/MusicTimingLoader.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/core/Log.h"

namespace game {
namespace {

// Follows song timing from JSON text to the registry that hands it out. The loader turns text or a
// file into a MusicTimingData, or returns null with one message that goes both to the optional
// error string and to the log; CheckClip later compares loaded data with the rate and length of an
// audio clip. The registry keeps shared pointers under names in order of registration. Its tests
// build their data through Song, so they do not depend on the loader.
const std::string DATA = TILES_SOURCE_DIR "/tests/data/battle/";

TEST(MusicTimingLoader, ReadsTheFileAndSortsEventsByStartSample) {
    // The capture must exist before the load, otherwise an error logged while reading would escape
    // the count below.
    engine::LogCapture cap;
    auto data = MusicTimingLoader::LoadFile(DATA + "timing_good.json");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(data->GetSampleRate(), 1000);
    EXPECT_EQ(data->GetTotalSampleTime(), 20000);
    ASSERT_EQ(data->GetNumTempoSections(), 1);
    const auto& section = data->GetTempoSectionAtIndex(0);
    EXPECT_EQ(section.GetSamplesPerBeat(), 500.0);
    EXPECT_EQ(section.GetBeatsPerMeasure(), 4);
    // The tempo is worked out from the samples per beat and the rate passed in, not from a stored
    // figure: 60 × 1000 / 500 = 120.
    EXPECT_DOUBLE_EQ(section.GetBeatsPerMinute(1000), 120.0);
    EXPECT_DOUBLE_EQ(section.GetBeatsPerMinute(2000), 240.0);  // the tempo follows the rate it plays at

    const MusicTimingTrack* track = data->GetTrackByID("Level_demo");
    ASSERT_NE(track, nullptr);
    // Only the start samples are compared, and in order, so events handed back in another order
    // fail even when none is lost.
    std::vector<int> starts;
    for (const auto& e : track->GetAllEvents()) starts.push_back(e.startSample);
    EXPECT_EQ(starts, (std::vector<int>{0, 1000, 2350, 3500, 3550, 4000, 12000}));
    ASSERT_NE(data->GetTrackByID("Level_other"), nullptr);
    // A track without events is still a track: "Level_other" gives an empty list, while an unknown
    // ID gives null. Callers have to tell the two apart.
    EXPECT_TRUE(data->GetTrackByID("Level_other")->GetAllEvents().empty());
    EXPECT_EQ(data->GetTrackByID("Level_missing"), nullptr);
}

TEST(MusicTimingLoader, LastTempoSectionIsTheLatestBySample) {
    // The later section comes first in the text, so file order and sample order differ. Both
    // sections agree with their bpm, since 60 × 44100 / 26460 = 100 and 60 × 44100 / 22050 = 120;
    // otherwise the load would be refused before the order could be tested.
    auto data = MusicTimingLoader::LoadText(
        R"({"sampleRate": 44100, "lengthSamples": 100000, "tempoSections": [
              {"startSample": 50000, "bpm": 100.0, "samplesPerBeat": 26460.0, "beatsPerMeasure": 3},
              {"startSample": 0, "bpm": 120.0, "samplesPerBeat": 22050, "beatsPerMeasure": 4}],
            "tracks": {}})",
        "two_sections.json");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetNumTempoSections(), 2);
    // Index 1 must hold the section from sample 50000, although it was index 0 in the text.
    EXPECT_EQ(data->GetTempoSectionAtIndex(1).startSample, 50000);
    EXPECT_EQ(data->GetTempoSectionAtIndex(1).GetBeatsPerMeasure(), 3);
}

// Each bad file is refused with one error line naming the file and the field at fault.
TEST(MusicTimingLoader, RefusesBadFilesNamingFileAndField) {
    // These two fragments are valid in themselves, so a case built from them fails only for the
    // part it changes. Note the commas: head ends with one and tempo does not, so a case that adds
    // tracks after tempo has to supply its own.
    const std::string tempo = R"("tempoSections": [{"startSample": 0, "bpm": 120.0, "samplesPerBeat": 22050.0, "beatsPerMeasure": 4}])";
    const std::string head = R"({"sampleRate": 44100, "lengthSamples": 441000, )";
    // The message is the whole expected text, compared exactly with the error string and searched
    // for in the log.
    struct Case {
        std::string text;
        std::string message;
    };
    // Fields inside arrays are named by their path and zero-based position: in the Level_x case
    // with a good event followed by one at -20, the fault is reported at [1]. A start of
    // 3000000000 is a whole number and not negative, but it exceeds the largest 32-bit signed
    // value, so it gets a message of its own. A bpm of 121 against a computed 120 is about 0.8 %
    // off, far outside the tolerance tested further down.
    const std::vector<Case> cases = {
        {"not json at all", R"(Timing file "t.json": is not valid JSON)"},
        {"[1, 2]", R"(Timing file "t.json": must hold a JSON object)"},
        {R"({"lengthSamples": 441000, )" + tempo + R"(, "tracks": {}})", R"(Timing file "t.json": field "sampleRate" is missing)"},
        {R"({"sampleRate": "44100", "lengthSamples": 441000, )" + tempo + R"(, "tracks": {}})",
         R"(Timing file "t.json": field "sampleRate" must be a whole number)"},
        {R"({"sampleRate": 0, "lengthSamples": 441000, )" + tempo + R"(, "tracks": {}})",
         R"(Timing file "t.json": field "sampleRate" must be at least 1)"},
        {R"({"sampleRate": 44100, "lengthSamples": 0, )" + tempo + R"(, "tracks": {}})",
         R"(Timing file "t.json": field "lengthSamples" must be at least 1)"},
        {head + R"("tracks": {}})", R"(Timing file "t.json": field "tempoSections" is missing)"},
        {head + R"("tempoSections": [], "tracks": {}})",
         R"(Timing file "t.json": field "tempoSections" must hold at least one tempo section)"},
        {head + R"("tempoSections": {}, "tracks": {}})", R"(Timing file "t.json": field "tempoSections" must be an array)"},
        {head + R"("tempoSections": [{"startSample": 0, "bpm": 120.0, "beatsPerMeasure": 4}], "tracks": {}})",
         R"(Timing file "t.json": field "tempoSections[0].samplesPerBeat" is missing)"},
        {head + R"("tempoSections": [{"startSample": 0, "bpm": 120.0, "samplesPerBeat": 0, "beatsPerMeasure": 4}], "tracks": {}})",
         R"(Timing file "t.json": field "tempoSections[0].samplesPerBeat" must be greater than 0)"},
        {head + R"("tempoSections": [{"startSample": -1, "bpm": 120.0, "samplesPerBeat": 22050, "beatsPerMeasure": 4}], "tracks": {}})",
         R"(Timing file "t.json": field "tempoSections[0].startSample" must not be negative)"},
        {head + R"("tempoSections": [{"startSample": 0, "bpm": 121.0, "samplesPerBeat": 22050, "beatsPerMeasure": 4}], "tracks": {}})",
         R"(Timing file "t.json": field "tempoSections[0].bpm" is 121 but 60 × sampleRate / samplesPerBeat is 120)"},
        {head + tempo + "}", R"(Timing file "t.json": field "tracks" is missing)"},
        {head + tempo + R"(, "tracks": {"Level_x": {"startSample": 0}}})",
         R"(Timing file "t.json": field "tracks.Level_x" must be an array of events)"},
        {head + tempo + R"(, "tracks": {"Level_x": [{"startSample": 0}, {"start": 5}]}})",
         R"(Timing file "t.json": field "tracks.Level_x[1].startSample" is missing)"},
        {head + tempo + R"(, "tracks": {"Level_x": [{"startSample": 0}, {"startSample": -20}]}})",
         R"(Timing file "t.json": field "tracks.Level_x[1].startSample" must not be negative)"},
        {head + tempo + R"(, "tracks": {"Level_x": [{"startSample": 1.5}]}})",
         R"(Timing file "t.json": field "tracks.Level_x[0].startSample" must be a whole number)"},
        {head + tempo + R"(, "tracks": {"Level_x": [{"startSample": 3000000000}]}})",
         R"(Timing file "t.json": field "tracks.Level_x[0].startSample" must be at most 2147483647)"},
    };
    // Each case gets a fresh capture and error string, so a message left from an earlier case
    // cannot make a later one pass.
    for (const auto& c : cases) {
        engine::LogCapture cap;
        std::string error;
        EXPECT_EQ(MusicTimingLoader::LoadText(c.text, "t.json", &error), nullptr) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.message)) << c.text;
    }
}

TEST(MusicTimingLoader, AcceptsBpmWithinOneHundredthOfAPercentAndIgnoresExtraKeys) {
    // 60 × 44100 / 22050 = 120; 120.011 is 0.0092 % off, 120.013 is 0.0108 % off.
    auto text = [](const char* bpm) {
        // The bpm is passed as text so that the exact decimal reaches the parser. The unread keys
        // "extra", "note" and "velocity" sit at three different depths: the top level, a tempo
        // section and an event.
        return std::string(R"({"sampleRate": 44100, "lengthSamples": 441000, "extra": [1, 2], "tempoSections": [{"startSample": 0, "bpm": )") +
               bpm + R"(, "samplesPerBeat": 22050, "beatsPerMeasure": 4, "note": "x"}], "tracks": {"Level_x": [{"startSample": 0, "velocity": 9}]}})";
    };
    engine::LogCapture cap;
    EXPECT_NE(MusicTimingLoader::LoadText(text("120.011"), "ok.json"), nullptr);
    // A number counts as whole by its value and not by its spelling: 4.41e5 is 441000 and 4.0 is
    // 4, whereas the 1.5 in the table of refusals has a fraction.
    EXPECT_NE(MusicTimingLoader::LoadText(
                  R"({"sampleRate": 44100.0, "lengthSamples": 4.41e5, "tempoSections": [{"startSample": 0.0, "bpm": 120, "samplesPerBeat": 22050, "beatsPerMeasure": 4.0}], "tracks": {}})",
                  "whole.json"),
              nullptr)
        << "whole numbers written as floats";
    EXPECT_EQ(MusicTimingLoader::LoadText(text("120.013"), "off.json"), nullptr);
}

TEST(MusicTimingLoader, RefusesFixtureFilesAndMissingFiles) {
    // A file that cannot be opened is held to the same contract as one with bad contents: null, an
    // error naming the full path, and a log line.
    for (const std::string name : {"timing_truncated.json", "timing_no_tempo.json", "timing_negative_start.json", "no_such_file.json"}) {
        engine::LogCapture cap;
        std::string error;
        EXPECT_EQ(MusicTimingLoader::LoadFile(DATA + name, &error), nullptr) << name;
        EXPECT_NE(error.find("Timing file \"" + DATA + name + "\""), std::string::npos) << error;
        // Exactly one line per failure; reporting it again at a second level of the loader would
        // break this.
        EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1u) << name;
    }
}

TEST(MusicTimingLoader, ClipMustMatchTheFile) {
    auto data = MusicTimingLoader::LoadFile(DATA + "timing_good.json");
    ASSERT_NE(data, nullptr);
    engine::LogCapture cap;
    EXPECT_TRUE(MusicTimingLoader::CheckClip(*data, 1000, 20000));
    std::string error;
    EXPECT_FALSE(MusicTimingLoader::CheckClip(*data, 44100, 20000, &error));
    EXPECT_EQ(error, "Timing file \"" + DATA + "timing_good.json\": field \"sampleRate\" is 1000 but the audio clip plays at 44100");
    // One sample short is already a mismatch, because the length is compared without tolerance.
    EXPECT_FALSE(MusicTimingLoader::CheckClip(*data, 1000, 19999, &error));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Timing file \"" + DATA +
                                                          "timing_good.json\": field \"lengthSamples\" is 20000 but the audio clip holds 19999 samples"));
}

// Each call makes a new object, so two songs of the same name are still different pointers. The
// registry tests rely on that, since they compare pointers and never look at the contents.
std::shared_ptr<const MusicTimingData> Song(const std::string& name) {
    return std::make_shared<MusicTimingData>(name, 44100, 1000, std::vector<MusicTempoSection>{}, std::vector<MusicTimingTrack>{});
}

TEST(MusicTimingRegistry, CurrentIsTheEarliestRegistrationStillPresent) {
    MusicTimingRegistry registry;
    EXPECT_EQ(registry.Current(), nullptr);  // nothing registered: the preloader's error state
    auto a = Song("a");
    auto b = Song("b");
    registry.Register("Music_a", a);
    registry.Register("Music_b", b);
    EXPECT_EQ(registry.Current(), a);
    // Find goes by name and reaches b even while a is the current one.
    EXPECT_EQ(registry.Find("Music_b"), b);
    // The first song's instance is destroyed: the second song must not be served the first one's data.
    registry.Unregister("Music_a");
    EXPECT_EQ(registry.Current(), b);
    registry.Unregister("Music_b");
    EXPECT_EQ(registry.Current(), nullptr);
    EXPECT_EQ(registry.Count(), 0u);
}

TEST(MusicTimingRegistry, ReplayedLevelKeepsItsNewRegistration) {
    MusicTimingRegistry registry;
    auto first = Song("x");
    auto second = Song("x");
    registry.Register("Music_x", first);
    registry.Register("Music_x", second);  // the replay's instance registers before the old one is gone
    // Registering under a name already in use replaces the data instead of adding a second entry.
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_EQ(registry.Current(), second);
    // With the data passed as well, the entry goes only if it still holds that very object.
    // Removing by name alone would drop the replay's new registration here.
    registry.Unregister("Music_x", first);  // the old instance's late destroy
    EXPECT_EQ(registry.Current(), second);
    registry.Unregister("Music_x", second);
    EXPECT_EQ(registry.Current(), nullptr);

    engine::LogCapture cap;
    // Null data must not take a place in the registry, because Current would then return null
    // although something was registered.
    registry.Register("Music_y", nullptr);
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "Timing data \"Music_y\" registered without data; ignored"));
}

TEST(MusicTimingRegistry, SharedInstanceIsOneObject) {
    // The instance is shared by the whole process, so it is cleared before the test to make the
    // count of 1 reliable, and again at the end so that nothing leaks into other tests.
    MusicTimingRegistry::Instance().Clear();
    MusicTimingRegistry::Instance().Register("Music_s", Song("s"));
    EXPECT_EQ(&MusicTimingRegistry::Instance(), &MusicTimingRegistry::Instance());
    EXPECT_EQ(MusicTimingRegistry::Instance().Count(), 1u);
    MusicTimingRegistry::Instance().Clear();
}

}  // namespace
}  // namespace game
