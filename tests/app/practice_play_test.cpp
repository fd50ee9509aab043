// `tiles play --practice`: its options, and a practice run of a shipped song at three quarters speed
// from two thirds of the way in, with misses and a wrong touch, graded with the windows of that speed
// and keeping nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"
#include "game/PlayCommand.h"
#include "game/PlayRun.h"
#include "support/PlayScript.h"

namespace game {
namespace {

const std::string CONTENT = std::string(TILES_SOURCE_DIR) + "/content";

TEST(PracticeOptions, SpeedAndStartAreReadOrRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::optional<PracticeSettings> practice;
        std::string error;  // a part of the line, empty when the options are good
    };
    const std::vector<Case> cases = {
        {{"Song"}, std::nullopt, ""},
        {{"Song", "--practice", "0.75", "--from", "2/3"}, PracticeSettings{0.75f, 2}, ""},
        {{"Song", "--from", "1/3", "--practice", "0.5"}, PracticeSettings{0.5f, 1}, ""},
        {{"Song", "--practice", "1"}, PracticeSettings{1.0f, 0}, ""},
        {{"Song", "--practice", "1.0", "--from", "0"}, PracticeSettings{1.0f, 0}, ""},
        {{"Song", "--practice", "0.6"}, std::nullopt, "0.5, 0.75 or 1"},
        {{"Song", "--practice", "fast"}, std::nullopt, "0.5, 0.75 or 1"},
        {{"Song", "--practice"}, std::nullopt, "needs a value"},
        {{"Song", "--practice", "0.5", "--from", "1/2"}, std::nullopt, "0, 1/3 or 2/3"},
        {{"Song", "--from", "2/3"}, std::nullopt, "goes with --practice"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<PlayOptions> o = ParsePlayOptions(c.args, error);
        const std::string what = c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0];
        if (c.error.empty()) {
            ASSERT_TRUE(o) << what << ": " << error;
            EXPECT_EQ(o->practice, c.practice) << what;
        } else {
            EXPECT_FALSE(o) << what;
            EXPECT_NE(error.find(c.error), std::string::npos) << what << ": " << error;
        }
    }
}

// Presses off the music by amounts just inside and just outside the windows the ScoreJudge table gives
// at 0.75x (Perfect 40 ms, Great 70, Good 110 of the player's time are 30, 52.5 and 82.5 ms of the
// song's), in song milliseconds, with the grade each must get. At the song's own speed the outside
// ones would grade one better.
const std::vector<std::pair<double, std::string>> SHIFTS = {
    {28.5, "Perfect"}, {-31.5, "Great"}, {51.5, "Great"}, {-54.0, "Good"}, {81.0, "Good"}, {-84.0, "NotBad"}};

struct Plan {
    std::vector<int32_t> skipped;  // tiles left alone (misses)
    int32_t wrong = -1;            // the tile with a wrong-lane press before its own
};

// Every block of the chart (which begins where the practice does) pressed with the shifts in turn,
// except two single tiles left to be missed and one single tile that first gets a press on another
// lane inside its time. Taps are let go 40 ms after the press, holds at their end. The tiles follow
// each other closely, so a skipped tile is one whose successor is pressed late: its miss is seen
// before that press, which would otherwise be refused as meant for the tile before.
std::vector<PlayScriptEntry> PracticeScript(const VexaBattleData& chart, double division, int32_t rate, Plan& plan) {
    std::vector<const VexaPlayNodeData*> tiles;
    for (const auto& phase : chart.phases)
        for (const auto& node : phase->nodes)
            if (node->type != PlayNodeType::Start) tiles.push_back(node.get());
    const double origin = chart.phases.front()->start;
    const double msPerDivision = division / rate * 1000.0;
    auto ms = [&](double at) { return (at - origin) * msPerDivision; };
    auto single = [&](size_t i) { return tiles[i]->type == PlayNodeType::Single; };
    std::vector<PlayScriptEntry> script;
    size_t press = 0;
    int32_t lastSpecial = -10;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const auto id = static_cast<int32_t>(i);
        const bool room = i >= 4 && i + 1 < tiles.size() && id > lastSpecial + 3 && single(i) && single(i - 1);
        if (room && plan.skipped.size() < 2 && SHIFTS[press % SHIFTS.size()].first > 0) {
            plan.skipped.push_back(id);
            lastSpecial = id;
            continue;
        }
        const double shift = SHIFTS[press % SHIFTS.size()].first;
        ++press;
        if (room && plan.wrong < 0 && plan.skipped.size() == 2 && shift > 0) {
            // Inside the tile's time on the lane across from it, before its own late press.
            plan.wrong = id;
            lastSpecial = id;
            const int32_t other = (tiles[i]->blocks[0].trackId + 2) % 4;
            script.push_back({1, ms(tiles[i]->Start()) + 5.0, other, true});
            script.push_back({1, ms(tiles[i]->Start()) + 15.0, other, false});
        }
        for (const VexaBlockData& block : tiles[i]->blocks) {
            const double down = ms(block.start) + shift;
            const double up = tiles[i]->type == PlayNodeType::Long ? ms(block.start + block.length) : down + 40.0;
            script.push_back({1, down, block.trackId, true});
            script.push_back({1, up, block.trackId, false});
        }
    }
    testplayer::InPlayOrder(script);
    return script;
}

TEST(PracticePlay, ThreeQuartersFromTwoThirdsGradesWithThatSpeedsWindowsPlaysToTheEndAndKeepsNothing) {
    engine::Log::SetConsoleOutput(false);
    PlayOptions options;
    options.song = "MinuetInG";
    options.seed = 11;
    options.practice = PracticeSettings{0.75f, 2};
    options.contentDir = CONTENT;
    Plan plan;
    PlayExtras extras;
    extras.scriptFromChart = [&](const VexaBattleData& chart, double division, int32_t rate) {
        return PracticeScript(chart, division, rate, plan);
    };
    PlayResult result;
    std::string error;
    ASSERT_TRUE(PlaySong(options, result, error, extras)) << error;
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    ASSERT_EQ(plan.skipped.size(), 2u);
    ASSERT_GE(plan.wrong, 0);

    EXPECT_EQ(result.passes, 1) << "played once to the song's end";
    EXPECT_EQ(result.accuracy.misses, 2);
    EXPECT_EQ(result.accuracy.errors, 1);
    EXPECT_EQ(result.medal, 0);
    EXPECT_TRUE(result.history.empty()) << "a practice run writes no history line";
    // The music began at the chart's new origin, well into the song, and the first press is there.
    ASSERT_GT(result.startMs, 10000.0);
    ASSERT_FALSE(result.touches.empty());
    EXPECT_NEAR(result.touches.front().ms, result.startMs, 100.0);
    EXPECT_LE(result.FieldVsAudio().absP99, 2.0) << "the field follows the slowed music";

    // Every graded press by the shift it was made with (its offset is in the player's time: the
    // song's divided by the speed).
    std::map<std::string, int> wrongGrade, perShift;
    for (const PlayTouch& t : result.touches) {
        const double songMs = t.offsetMs * 0.75;
        size_t nearest = 0;
        for (size_t i = 1; i < SHIFTS.size(); ++i)
            if (std::fabs(songMs - SHIFTS[i].first) < std::fabs(songMs - SHIFTS[nearest].first)) nearest = i;
        ASSERT_NEAR(songMs, SHIFTS[nearest].first, 1.0) << "a press at " << t.ms;
        ++perShift[std::to_string(SHIFTS[nearest].first)];
        EXPECT_EQ(t.quality, SHIFTS[nearest].second) << "shifted " << SHIFTS[nearest].first << " ms at " << t.ms;
    }
    for (const auto& [shift, grade] : SHIFTS) EXPECT_GE(perShift[std::to_string(shift)], 2) << shift;
}

}  // namespace
}  // namespace game
