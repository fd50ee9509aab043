// `tiles play`: its options and script file refused with one clear line, and shipped songs played
// through the real battle scene: auto play, presses exactly on the music graded within 2 ms at a
// frame rate the song was not made for, the audio offset, and a script file read back from a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/root/PlayCommand.h"
#include "app/root/PlayRun.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"

namespace game {
namespace {

const std::string CONTENT = std::string(TILES_SOURCE_DIR) + "/content";

TEST(PlayCommand, BadOptionsAndScriptsGetOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{}, "no song given"},
        {{"1", "2"}, "more than one song"},
        {{"1", "--loops", "0"}, "--loops"},
        {{"1", "--revive", "maybe"}, "--revive"},
        {{"1", "--fps", "abc"}, "--fps"},
        {{"1", "--frame-times", "20:14"}, "--frame-times"},
        {{"1", "--stall", "200"}, "--stall"},
        {{"1", "--audio-offset", "301"}, "--audio-offset"},
        {{"1", "--seed"}, "--seed needs a value"},
        {{"1", "--auto", "--input", "x.jsonl"}, "choose one"},
        {{"1", "--input", "/no/such/file.jsonl"}, "cannot read"},
        {{"1", "--speed", "2"}, "unknown option '--speed'"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunPlayCommand(c.args, out, err), 2) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty());
    }

    struct ScriptCase {
        const char* text;
        const char* says;
    };
    for (const ScriptCase& c : {ScriptCase{"{\"pass\": 1, \"ms\": 10, \"lane\": 4, \"action\": \"down\"}", "line 1: \"lane\""},
                                ScriptCase{"\n{\"pass\": 0, \"ms\": 10, \"lane\": 1, \"action\": \"down\"}", "line 2: \"pass\""},
                                ScriptCase{"{\"pass\": 1, \"lane\": 1, \"action\": \"down\"}", "\"ms\""},
                                ScriptCase{"{\"pass\": 1, \"ms\": 1, \"lane\": 1, \"action\": \"tap\"}", "\"action\""},
                                ScriptCase{"[1, 2]", "not a JSON object"}}) {
        std::vector<PlayScriptEntry> script;
        std::string error;
        EXPECT_FALSE(ReadPlayScript(c.text, script, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Lines in any order play in the order of the music, a release before a press at one moment.
    std::vector<PlayScriptEntry> script;
    std::string error;
    ASSERT_TRUE(ReadPlayScript("{\"pass\": 2, \"ms\": 5, \"lane\": 0, \"action\": \"down\"}\n\n"
                               "{\"pass\": 1, \"ms\": 900, \"lane\": 1, \"action\": \"down\"}\n"
                               "{\"pass\": 1, \"ms\": 900, \"lane\": 2, \"action\": \"up\"}\n",
                               script, error))
        << error;
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(script[0].lane, 2);
    EXPECT_FALSE(script[0].down);
    EXPECT_EQ(script[1].lane, 1);
    EXPECT_EQ(script[2].pass, 2);
}

nlohmann::json Play(const std::vector<std::string>& args, int& code) {
    std::ostringstream out, err;
    code = RunPlayCommand(args, out, err);
    EXPECT_TRUE(err.str().empty()) << err.str();
    return nlohmann::json::parse(out.str(), nullptr, false);
}

TEST(PlayCommand, AutoPlayPrintsOneLineAndAScriptOnTheMusicIsGradedOnIt) {
    engine::Log::SetConsoleOutput(false);
    int code = -1;
    const nlohmann::json autoRun = Play({"Greensleeves", "--auto", "--loops", "1", "--seed", "5", "--content-dir", CONTENT}, code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(autoRun.is_object());
    for (const char* key : {"song", "seed", "passes", "score", "bestCombo", "medal", "perQuality", "touches", "fieldVsAudioMs"})
        EXPECT_TRUE(autoRun.contains(key)) << key;
    EXPECT_EQ(autoRun["song"], "Greensleeves");
    EXPECT_EQ(autoRun["seed"], 5);
    EXPECT_EQ(autoRun["passes"], 1);
    EXPECT_EQ(autoRun["medal"], 3) << "a whole first pass: three stars";
    const nlohmann::json& touches = autoRun["touches"];
    ASSERT_GT(touches.size(), 20u);
    EXPECT_EQ(autoRun["perQuality"]["Perfect"].get<size_t>(), touches.size());
    EXPECT_LE(autoRun["fieldVsAudioMs"]["absP99"].get<double>(), 0.01);

    // The auto run's presses, written as the player's script and played at 50 frames a second and
    // 30 ms late on a device whose sound the player hears 30 ms late.
    const auto file = std::filesystem::temp_directory_path() / ("tiles-play-test-" + std::to_string(::getpid()) + ".jsonl");
    const nlohmann::json again = [&] {
        std::ofstream script(file);
        for (const auto& t : touches) {
            const double ms = t["ms"].get<double>() + 30.0;
            script << nlohmann::json{{"pass", 1}, {"ms", ms}, {"lane", t["lane"]}, {"action", "down"}}.dump() << '\n';
            script << nlohmann::json{{"pass", 1}, {"ms", ms + 40.0}, {"lane", t["lane"]}, {"action", "up"}}.dump() << '\n';
        }
        script.close();
        return Play({"Greensleeves", "--input", file.string(), "--loops", "1", "--seed", "5", "--fps", "50", "--audio-offset", "30",
                     "--content-dir", CONTENT},
                    code);
    }();
    std::filesystem::remove(file);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(again["touches"].size(), touches.size());
    for (size_t i = 0; i < touches.size(); ++i) {
        const auto& t = again["touches"][i];
        // Auto play presses at its frame, up to one frame after the note; the graded offset is that
        // frame's lateness, here the same whatever the script's frame rate.
        EXPECT_NEAR(t["offsetMs"].get<double>(), touches[i]["offsetMs"].get<double>(), 0.01) << i;
        EXPECT_NEAR(t["ms"].get<double>(), touches[i]["ms"].get<double>() + 30.0, 0.01) << i;
    }
    EXPECT_EQ(again["passes"], 1);
}

TEST(PlayCommand, PressesExactlyOnTheMusicAreGradedWithinTwoMilliseconds) {
    engine::Log::SetConsoleOutput(false);
    PlayOptions options;
    options.song = "Greensleeves";
    options.seed = 9;
    options.loops = 2;
    options.frameTimesMs = std::make_pair(14.0, 20.0);
    options.contentDir = CONTENT;
    PlayExtras extras;
    extras.scriptFromChart = [](const VexaBattleData& chart, double division, int32_t rate) {
        return ExactPresses(chart, division, rate, 2);
    };
    PlayResult result;
    std::string error;
    ASSERT_TRUE(PlaySong(options, result, error, extras)) << error;
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    EXPECT_EQ(result.passes, 2);
    ASSERT_GT(result.touches.size(), 40u);
    for (const PlayTouch& t : result.touches) {
        EXPECT_LE(std::fabs(t.offsetMs), 2.0) << "pass " << t.pass << " at " << t.ms << " ms";
        EXPECT_EQ(t.quality, "Perfect");
    }
    EXPECT_LE(result.FieldVsAudio().absP99, 2.0);
}

}  // namespace
}  // namespace game
