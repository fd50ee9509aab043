// `tiles chart`: the JSON a song author sees for a timing file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cmath>
#include <sstream>

#include "battle/ChartCommand.h"
#include "battle/EventTrackConfigLoader.h"
#include "battle/MusicTimingLoader.h"

namespace game {
namespace {

// Runs the chart command in process with string streams in place of the console and checks its
// exit code, its JSON and its messages. Nearly every test goes through the Chart helper and judges
// the run by the three captured values: 0 means a chart was printed, 1 that the data gave none, 2
// that the arguments were wrong. One test also builds the same chart straight from the loader and
// compares it with the parsed output, so the two paths must use the same seed and base beat.
const std::string GOOD = TILES_SOURCE_DIR "/tests/data/battle/timing_good.json";

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

CommandRun Chart(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunChartCommand(args, out, err);
    return {code, out.str(), err.str()};
}

// Base beat 2 at 500 samples per beat makes one division 1000 samples, the unit of the starts and
// lengths expected here.
TEST(ChartCommand, PrintsTheChartWithShortestFloats) {
    CommandRun run = Chart({GOOD, "--track", "Level_demo", "--base-beat", "2", "--seed", "42"});
    // Stops here on failure, since the parse below would throw on empty output; the streamed error
    // text shows the cause.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["beatUnit"], 0);
    EXPECT_EQ(doc["strichBeat"], 4);
    EXPECT_EQ(doc["sampleRate"], 1000);
    EXPECT_EQ(doc["samplePerBeat"], 500);
    ASSERT_EQ(doc["phases"].size(), 1u);
    const auto& phase = doc["phases"][0];
    EXPECT_EQ(phase["index"], 0);
    EXPECT_EQ(phase["bpm"], 120);
    EXPECT_EQ(phase["baseBeat"], 2);
    EXPECT_EQ(phase["start"], 0);
    const auto& nodes = phase["nodes"];
    ASSERT_EQ(nodes.size(), 4u);
    const char* types[] = {"Single", "Single", "Long", "Long"};
    const double starts[] = {1, 2.34, 3.55, 12};
    const double lengths[] = {1, 1, 8, 8};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[i]["indexInPhase"], i);
        EXPECT_EQ(nodes[i]["type"], types[i]);
        // An exact comparison of doubles on purpose: 2.34f widened to double is about 2.33999991,
        // so this holds only if the text was the short decimal.
        EXPECT_EQ(nodes[i]["start"].get<double>(), starts[i]) << "printed as the short decimal";
        ASSERT_EQ(nodes[i]["blocks"].size(), 1u);
        EXPECT_EQ(nodes[i]["blocks"][0]["length"].get<double>(), lengths[i]);
        // Lanes are random draws, so only their range is checked, not the values that seed 42
        // gives.
        const int lane = nodes[i]["blocks"][0]["trackId"];
        EXPECT_TRUE(lane >= 0 && lane <= 3);
    }
    // The comma after the number proves that the digits end there; a longer form such as 2.3399999
    // would not match.
    EXPECT_NE(run.out.find("\"start\": 2.34,"), std::string::npos);
    EXPECT_EQ(Chart({GOOD, "--track", "Level_demo", "--base-beat", "2", "--seed", "42"}).out, run.out) << "same seed, same chart";
}

TEST(ChartCommand, EveryFloatReadsBackAsTheChartsFloat) {
    auto timing = MusicTimingLoader::LoadFile(GOOD);
    // Must be the same seed as the --seed argument below, or the lane comparison fails.
    SeededBattleRandom random(9);
    EventTrackConfigLoader loader(timing, "Level_demo", 0.7f, random);
    auto chart = loader.GetBattleData();
    CommandRun run = Chart({GOOD, "--track", "Level_demo", "--base-beat", "0.7", "--seed", "9"});
    ASSERT_EQ(run.code, 0) << run.err;
    auto doc = nlohmann::json::parse(run.out);
    const auto& nodes = doc["phases"][0]["nodes"];
    ASSERT_EQ(nodes.size(), chart->phases[0]->nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = *chart->phases[0]->nodes[i];
        // The text is read as a double and then narrowed; getting the identical float back shows
        // that shortening lost nothing.
        EXPECT_EQ(static_cast<float>(nodes[i]["start"].get<double>()), node.Start());
        EXPECT_EQ(static_cast<float>(nodes[i]["end"].get<double>()), node.End());
        for (size_t b = 0; b < node.blocks.size(); ++b) {
            EXPECT_EQ(nodes[i]["blocks"][b]["trackId"], node.blocks[b].trackId);
            EXPECT_EQ(static_cast<float>(nodes[i]["blocks"][b]["start"].get<double>()), node.blocks[b].start);
            EXPECT_EQ(static_cast<float>(nodes[i]["blocks"][b]["length"].get<double>()), node.blocks[b].length);
        }
    }
    EXPECT_EQ(static_cast<float>(doc["phases"][0]["baseBeat"].get<double>()), 0.7f);
}

TEST(ChartCommand, ShortestFloatText) {
    EXPECT_EQ(ShortestFloatText(2.34f), "2.34");
    EXPECT_EQ(ShortestFloatText(120.0f), "120");
    EXPECT_EQ(ShortestFloatText(0.1f), "0.1");
    // The float just below 2.4f needs all eight digits, because "2.4" would read back as its
    // neighbour.
    EXPECT_EQ(ShortestFloatText(std::nextafter(2.4f, 0.0f)), "2.3999999");
    EXPECT_EQ(ShortestFloatText(1e-5f), "1e-05");
    // JSON has no token for NaN, so null keeps the document parseable.
    EXPECT_EQ(ShortestFloatText(NAN), "null");
}

// An unknown track is not an error: the exit code stays 0, the phase is still printed without
// nodes, and only the error stream tells of it.
TEST(ChartCommand, MissingTrackGivesAnEmptyChartAndANote) {
    CommandRun run = Chart({GOOD, "--track", "Level_none", "--base-beat", "1"});
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(nlohmann::json::parse(run.out)["phases"][0]["nodes"].empty());
    EXPECT_NE(run.err.find("has no track \"Level_none\""), std::string::npos);
}

TEST(ChartCommand, FilesThatGiveNoChartFailWithTheirLogLine) {
    const std::string bad = TILES_SOURCE_DIR "/tests/data/battle/timing_no_tempo.json";
    CommandRun run = Chart({bad, "--track", "Level_x", "--base-beat", "1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Timing file \"" + bad + "\": field \"tempoSections\" must hold at least one tempo section\n");

    // "0" is a valid number, so it passes the argument parser and is refused when the chart is
    // built: code 1, not the usage code 2.
    run = Chart({GOOD, "--track", "Level_demo", "--base-beat", "0"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "Chart \"Level_demo\" of \"" + GOOD + "\": base beat must be greater than 0, not 0\n");
}

TEST(ChartCommand, BadArgumentsShowUsage) {
    // In order: nothing at all, no options, no base beat, a base beat that is no number, a
    // negative seed, an unknown option, two files, and an option without its value.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {GOOD},
             {GOOD, "--track", "Level_demo"},
             {GOOD, "--track", "Level_demo", "--base-beat", "two"},
             {GOOD, "--track", "Level_demo", "--base-beat", "1", "--seed", "-3"},
             {GOOD, "--track", "Level_demo", "--base-beat", "1", "--colour"},
             {GOOD, GOOD, "--track", "Level_demo", "--base-beat", "1"},
             {GOOD, "--track"},
         }) {
        CommandRun run = Chart(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: tiles chart TIMING.json --track ID --base-beat B [--seed S]"), std::string::npos);
    }
}

}  // namespace
}  // namespace game
