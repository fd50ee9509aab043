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

#include "game/PlayCommand.h"
#include "game/PlayRun.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"
#include "support/PlayScript.h"

namespace game {
namespace {

const std::string CONTENT = std::string(TILES_SOURCE_DIR) + "/content";

// Each bad command line must return 2, name its cause on the error stream and leave the output
// stream empty, so a reader of the result line is not handed half a result.
TEST(PlayCommand, BadOptionsAndScriptsGetOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        // A part of the expected message, so the wording around it can change without breaking the
        // case.
        const char* says;
    };
    // Some cases differ only in context: a window size that is well formed is still refused
    // without --window, while with --window a size lacking its height is refused for its form.
    // "20:14" is a range with its bounds the wrong way round, and --seed stands last with nothing
    // after it.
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
        {{"1", "--window", "--window-size", "720"}, "--window-size takes WIDTHxHEIGHT"},
        {{"1", "--window-size", "720x1280"}, "headless runs have none"},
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
    // The empty line adds no entry. Pass is compared before time, so pass 2 at 5 ms comes after
    // pass 1 at 900 ms; of the two entries at 900 ms the release on lane 2 goes ahead of the press
    // on lane 1.
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(script[0].lane, 2);
    EXPECT_FALSE(script[0].down);
    EXPECT_EQ(script[1].lane, 1);
    EXPECT_EQ(script[2].pass, 2);
}

// The result line; with --stats the frame statistics line after it goes to `stats`.
nlohmann::json Play(const std::vector<std::string>& args, int& code, nlohmann::json* stats = nullptr) {
    std::ostringstream out, err;
    code = RunPlayCommand(args, out, err);
    EXPECT_TRUE(err.str().empty()) << err.str();
    std::istringstream lines(out.str());
    std::string result, second, rest;
    // A failed getline leaves its string empty, so without --stats `second` is empty, and a third
    // line is an error with or without it.
    std::getline(lines, result);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, rest)) << "a line too many: " << rest;
    // Parsing with exceptions off turns a bad or absent line into a discarded value, which the
    // caller's is_object check reports instead of the test ending in a throw.
    if (stats) *stats = nlohmann::json::parse(second, nullptr, false);
    else EXPECT_TRUE(second.empty()) << "a second line without --stats: " << second;
    return nlohmann::json::parse(result, nullptr, false);
}

// Plays the song twice with the same seed and loops. The touches of the auto run become the script
// of the second, which differs in input, frame rate and audio offset, and both must give the same
// graded offsets.
TEST(PlayCommand, AutoPlayPrintsOneLineAndAScriptOnTheMusicIsGradedOnIt) {
    engine::Log::SetConsoleOutput(false);
    int code = -1;
    nlohmann::json stats;
    const nlohmann::json autoRun =
        Play({"Greensleeves", "--auto", "--loops", "1", "--seed", "5", "--stats", "--content-dir", CONTENT}, code, &stats);
    // Fatal, because the lines below read fields that a failed run would not have.
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(autoRun.is_object());
    // Headless, the frames follow the simulated 60 fps step however long their work took.
    ASSERT_TRUE(stats.is_object()) << stats;
    // At 60 frames a second 600 frames are ten seconds, so a run that broke off near its start
    // fails here.
    EXPECT_GT(stats["frames"].get<int>(), 600);
    EXPECT_NEAR(stats["p99Ms"].get<double>(), 1000.0 / 60.0, 0.01);
    EXPECT_EQ(stats["overBudgetShare"].get<double>(), 0.0);
    EXPECT_TRUE(stats["longest"].contains("during"));
    for (const char* key : {"song", "seed", "passes", "score", "bestCombo", "medal", "perQuality", "accuracy", "counts", "longestCombo",
                            "offsetMeanMs", "offsetSdMs", "early", "late", "touches", "fieldVsAudioMs"})
        EXPECT_TRUE(autoRun.contains(key)) << key;
    EXPECT_EQ(autoRun["song"], "Greensleeves");
    EXPECT_EQ(autoRun["seed"], 5);
    EXPECT_EQ(autoRun["passes"], 1);
    EXPECT_EQ(autoRun["medal"], 3) << "a whole first pass: three stars";
    const nlohmann::json& touches = autoRun["touches"];
    ASSERT_GT(touches.size(), 20u);
    // Auto play must be Perfect on each touch, so the touch count serves as the expected figure
    // here and in the counts below. Comparing `counts` as a whole object also catches a grade too
    // many.
    EXPECT_EQ(autoRun["perQuality"]["Perfect"].get<size_t>(), touches.size());
    EXPECT_LE(autoRun["fieldVsAudioMs"]["absP99"].get<double>(), 0.01);
    EXPECT_EQ(autoRun["accuracy"], 100.0);
    EXPECT_EQ(autoRun["counts"], nlohmann::json::parse(R"({"Perfect": )" + std::to_string(touches.size()) +
                                                       R"(, "Great": 0, "Good": 0, "NotBad": 0, "Miss": 0, "Error": 0, "Break": 0})"));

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
        // Closing writes out the buffered lines before Play opens the file; the stream itself
        // lives until the lambda returns.
        script.close();
        // Frames of 20 ms instead of 16.7 put the presses at other places between frames. The
        // offset takes back the delay: a touch at 1010 ms is scripted at 1040 and, with 30 ms of
        // audio offset, graded as at 1010 again.
        return Play({"Greensleeves", "--input", file.string(), "--loops", "1", "--seed", "5", "--fps", "50", "--audio-offset", "30",
                     "--content-dir", CONTENT},
                    code);
    }();
    // Removed before the assertions, so a failed one does not leave the file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(code, 0);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(again["touches"].size(), touches.size());
    for (size_t i = 0; i < touches.size(); ++i) {
        const auto& t = again["touches"][i];
        // Auto play presses at its frame, up to one frame after the note; the graded offset is that
        // frame's lateness, here the same whatever the script's frame rate.
        EXPECT_NEAR(t["offsetMs"].get<double>(), touches[i]["offsetMs"].get<double>(), 0.01) << i;
        // The reported time is that of the press itself, with the 30 ms still in it, while the
        // offset above is already free of them.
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
    // Uneven frames of 14 to 20 ms are far longer than the 2 ms allowed below, so grading a press
    // by the frame that notices it would not pass.
    options.frameTimesMs = std::make_pair(14.0, 20.0);
    options.contentDir = CONTENT;
    PlayExtras extras;
    // The presses are worked out from the chart that PlaySong hands over, so they fit the notes of
    // this very run. The 2 is the number of passes to write and has to agree with options.loops.
    extras.scriptFromChart = [](const VexaBattleData& chart, double division, int32_t rate) {
        return ExactPresses(chart, division, rate, 2);
    };
    PlayResult result;
    std::string error;
    ASSERT_TRUE(PlaySong(options, result, error, extras)) << error;
    // PlaySong returning true does not settle it: trouble during the run is told in `problem`.
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    EXPECT_EQ(result.passes, 2);
    ASSERT_GT(result.touches.size(), 40u);
    for (const PlayTouch& t : result.touches) {
        EXPECT_LE(std::fabs(t.offsetMs), 2.0) << "pass " << t.pass << " at " << t.ms << " ms";
        EXPECT_EQ(t.quality, "Perfect");
    }
    // Good grades do not show that the tiles on screen kept up with the sound, so the distance
    // between field and audio is checked by itself.
    EXPECT_LE(result.FieldVsAudio().absP99, 2.0);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Every block pressed off the music by a known amount, cycling through late Perfect, early Great and
// late Good; holds are let go at their end, taps 40 ms after the press.
std::vector<PlayScriptEntry> ShiftedPresses(const VexaBattleData& chart, double division, int32_t rate, const std::vector<double>& shifts,
                                            int32_t skipNode) {
    std::vector<PlayScriptEntry> script;
    const double origin = chart.phases.front()->start;
    // `division` over `rate` is the seconds one chart division lasts: 11025 at a rate of 44100
    // gives 0.25 s, so 250 ms. Chart positions are first taken relative to the start of the first
    // phase.
    const double msPerDivision = division / rate * 1000.0;
    int32_t index = 0;
    size_t press = 0;
    for (const auto& phase : chart.phases) {
        for (const auto& node : phase->nodes) {
            const int32_t id = index++;
            // The id counts each node in chart order, Start nodes too, so `skipNode` is a place in
            // the chart and not the number of a press; -1 matches none. A skipped node uses up no
            // shift.
            if (node->type == PlayNodeType::Start || id == skipNode) continue;
            for (const VexaBlockData& block : node->blocks) {
                const double exact = (block.start - origin) * msPerDivision;
                // `press` counts blocks and not nodes, so two blocks of one node get neighbouring
                // shifts. With three shifts the fourth block gets the first again; the list must
                // not be empty.
                const double down = exact + shifts[press++ % shifts.size()];
                // A hold ends at its exact place whatever the shift of its press, while a tap's
                // release moves along with it.
                const double up = node->type == PlayNodeType::Long ? (block.start + block.length - origin) * msPerDivision : down + 40.0;
                script.push_back({1, down, block.trackId, true});
                script.push_back({1, up, block.trackId, false});
            }
        }
    }
    // Entries were added block by block, a press followed by its release, so a hold's release can
    // stand ahead of presses that come earlier in the music.
    testplayer::InPlayOrder(script);
    return script;
}

PlayResult PlayShifted(const std::vector<double>& shifts, int32_t skipNode, bool revive) {
    engine::Log::SetConsoleOutput(false);
    PlayOptions options;
    options.song = "Greensleeves";
    options.seed = 11;
    options.loops = 1;
    options.revive = revive;
    options.contentDir = CONTENT;
    PlayExtras extras;
    // Capturing by reference is sound because PlaySong runs the callback while `shifts` and
    // `skipNode` are still alive.
    extras.scriptFromChart = [&](const VexaBattleData& chart, double division, int32_t rate) {
        return ShiftedPresses(chart, division, rate, shifts, skipNode);
    };
    PlayResult result;
    std::string error;
    // Not fatal, since the function must return a result; the callers check `problem` and the
    // number of touches themselves.
    EXPECT_TRUE(PlaySong(options, result, error, extras)) << error;
    return result;
}

// Tallies the touches by hand and holds the battle's summary, then the history line, against that
// tally, so the three cannot drift apart unnoticed.
TEST(PlayAccuracy, CountsOffsetsAndAccuracyFollowThePresses) {
    const PlayResult r = PlayShifted({25.0, -55.0, 90.0}, -1, false);
    ASSERT_TRUE(r.problem.empty()) << r.problem;
    const BattleAccuracySummary& a = r.accuracy;
    ASSERT_GT(r.touches.size(), 30u);
    // The presses as the command saw them, one by one, against the battle's own tally.
    int32_t perfect = 0, great = 0, good = 0, early = 0, late = 0;
    double sum = 0.0;
    for (const PlayTouch& t : r.touches) {
        perfect += t.quality == "Perfect";
        great += t.quality == "Great";
        good += t.quality == "Good";
        // An offset of exactly zero counts as neither early nor late.
        early += t.offsetMs < 0;
        late += t.offsetMs > 0;
        sum += t.offsetMs;
    }
    const double n = static_cast<double>(r.touches.size());
    // perQuality is indexed by grade from the best down: 0 Perfect, 1 Great, 2 Good. No shift is
    // large enough for the grade at 3, which must stay at zero.
    EXPECT_EQ(a.perQuality[0], perfect);
    EXPECT_EQ(a.perQuality[1], great);
    EXPECT_EQ(a.perQuality[2], good);
    EXPECT_EQ(a.perQuality[3], 0);
    EXPECT_GT(great, 8) << "the early presses are Great";
    EXPECT_GT(good, 8) << "the late ones 90 ms off are Good";
    EXPECT_EQ(a.misses + a.errors + a.breaks, 0);
    EXPECT_EQ(a.early, early);
    EXPECT_EQ(a.late, late);
    EXPECT_EQ(a.early, great) << "only the -55 ms presses are early";
    EXPECT_NEAR(a.offsetMeanMs, sum / n, 0.01);
    // Offsets cycle through +25, -55, +90 (each within a frame of the script): mean 20, spread 59.
    EXPECT_NEAR(a.offsetMeanMs, 20.0, 3.0);
    // The three shifts lie 5, -75 and 70 from their mean of 20; the squares add up to 10550, a
    // third of that is about 3517 and its root 59.3. The tolerance leaves room for a last cycle
    // that is not complete.
    EXPECT_NEAR(a.offsetSdMs, 59.0, 3.0);
    // Factors 1.0, 0.8 and 0.6 from the ScoreJudge table.
    EXPECT_NEAR(a.accuracy, 100.0 * (perfect * 1.0 + great * static_cast<double>(0.8f) + good * static_cast<double>(0.6f)) / n, 1e-9);
    EXPECT_EQ(r.bestCombo, a.longestCombo);
    // The battle's history line carries the same figures.
    ASSERT_EQ(r.history.size(), 1u);
    EXPECT_EQ(r.history[0].song, "Greensleeves");
    EXPECT_EQ(r.history[0].passes, r.passes);
    EXPECT_EQ(r.history[0].score, r.score);
    EXPECT_EQ(r.history[0].medal, r.medal);
    // Ordered JSON keeps the fields in the order they were written, so comparing the two dumps
    // covers names, order and values without listing them here.
    nlohmann::ordered_json fromRun, fromHistory;
    WriteAccuracyJson(fromRun, a);
    WriteAccuracyJson(fromHistory, r.history[0].accuracy);
    EXPECT_EQ(fromHistory.dump(), fromRun.dump());
}

TEST(PlayAccuracy, AMissCountsZeroAndTheRunKeepsItsFiguresThroughARevive) {
    // All presses are exact and node 6 is left alone, so the one miss has a single cause; with
    // revive on, the run goes on after it.
    const PlayResult r = PlayShifted({0.0}, 6, true);
    ASSERT_TRUE(r.problem.empty()) << r.problem;
    const BattleAccuracySummary& a = r.accuracy;
    EXPECT_EQ(a.misses, 1);
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.perQuality[0], static_cast<int32_t>(r.touches.size()));
    // The miss adds nothing above the line but counts below it: 60 perfect touches and one miss
    // give 100 * 60 / 61, about 98.4.
    EXPECT_NEAR(a.accuracy, 100.0 * static_cast<double>(r.touches.size()) / static_cast<double>(r.touches.size() + 1), 1e-9);
    // Six nodes come before node 6, so a combo that starts again after the miss can still reach
    // the number of touches less those six.
    EXPECT_GE(a.longestCombo, static_cast<int32_t>(r.touches.size()) - 6) << "the combo goes on after the revive";
}

}  // namespace
}  // namespace game
