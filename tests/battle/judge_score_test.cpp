// Grading presses and holds, and turning judgements into score, combo and medals.
#include <gtest/gtest.h>

#include <cmath>

#include "app/DataMonitorCenter.h"
#include "battle/BattleScoreCollector.h"
#include "battle/BattleTouchQualityJudge.h"
#include "engine/core/Log.h"
#include "tables/ScoreJudge_TableItem.h"
#include "tables/Table.h"

namespace game {
namespace {

// Seconds to beat divisions at 2 divisions per second times the play speed.
class SpeedConverter : public IBattleTimeConverter {
public:
    // Tests change this after the judge is built, to show that the windows follow the current
    // speed.
    float speed = 1.0f;
    float SecondToBeatDiv(float dt) const override { return speed * (2.0f * dt); }
};

// Windows of 0.125, 0.25, 0.375 and 0.5 beat divisions at speed 1 (exact in binary).
const std::vector<ScoreJudgeRow> ROWS = {{1, 0.0625f, 1.0f}, {2, 0.125f, 0.75f}, {3, 0.1875f, 0.5f}, {4, 0.25f, 0.25f}};
// An exactly timed press therefore has a block offset of 0.75, not 0; the timing error is the
// distance of the offset from this line.
constexpr float JUDGE_LINE = 0.75f;

// The default length of 1 makes a tap; a longer block starts a hold, whose later steps must name
// the same node and block.
BattleTouchJudgeInput Press(float blockOffset, float blockLength = 1.0f, int node = 3, int block = 0) {
    return {TouchType::Down, node, block, blockOffset, blockLength, 0.0f};
}
// The block offset stays 0 because these steps are judged by how far the press has travelled, not
// by their timing.
BattleTouchJudgeInput Hold(TouchType type, float pressDistance, float blockLength, int node = 3, int block = 0) {
    return {type, node, block, 0.0f, blockLength, pressDistance};
}

// An error equal to a window's edge still earns that window's quality, both early and late.
TEST(BattleTouchQualityJudge, PressWindowsAreInclusive) {
    SpeedConverter time;
    BattleTouchQualityJudge judge(JUDGE_LINE, time, ROWS);
    EXPECT_EQ(judge.JudgeLineOffset(), JUDGE_LINE);
    struct Case {
        float offset;  // block start − head line
        TouchJudgeQuality quality;
    };
    using Q = TouchJudgeQuality;
    const float justAbove = std::nextafter(0.875f, 1.0f);  // 0.125 + 6e-8 from the judge line
    // Errors beyond the last window, such as +3 or -2.75 divisions, still grade as the last row,
    // NotBad, and not as a miss.
    for (const auto& c : {Case{0.75f, Q::Perfect}, Case{0.75f + 0.125f, Q::Perfect}, Case{0.75f - 0.125f, Q::Perfect},
                          Case{justAbove, Q::Great}, Case{0.75f - 0.25f, Q::Great}, Case{0.75f + 0.375f, Q::Good},
                          Case{0.75f - 0.5f, Q::NotBad}, Case{0.75f + 0.5f, Q::NotBad}, Case{0.75f + 3.0f, Q::NotBad},
                          Case{-2.0f, Q::NotBad}}) {
        const TouchJudgeResult r = judge.TouchQualityJudge(Press(c.offset));
        // The type is Right however bad the timing; only the quality tells presses apart.
        EXPECT_EQ(r.type, TouchJudgeType::Right) << c.offset;
        EXPECT_EQ(r.qualityId, c.quality) << c.offset;
        EXPECT_EQ(r.judgeLength, 0);
        EXPECT_EQ(r.blockLength, 1.0f);
    }
    // The windows are seconds: at double speed they cover twice the beat divisions.
    time.speed = 2.0f;
    // The Perfect window is now 0.0625 s × 2 × 2 = 0.25 divisions, so 0.25 is just inside and 0.26
    // falls to Great.
    EXPECT_EQ(judge.TouchQualityJudge(Press(0.75f + 0.25f)).qualityId, Q::Perfect);
    EXPECT_EQ(judge.TouchQualityJudge(Press(0.75f + 0.26f)).qualityId, Q::Great);
}

// A scripted run: offsets spread over every window, each expected quality found independently from the
// windows in seconds.
TEST(BattleTouchQualityJudge, ScriptedOffsetsGradeAsTheWindowsSay) {
    SpeedConverter time;
    BattleTouchQualityJudge judge(JUDGE_LINE, time, ROWS);
    const double windowsSeconds[] = {0.0625, 0.125, 0.1875, 0.25};
    // Runs to 400 / 512 = 0.78 divisions on each side, past the last window's edge at k = 256, so
    // the fallback is covered too.
    for (int k = -400; k <= 400; ++k) {
        const float errorDivs = static_cast<float>(k) / 512.0f;  // exact steps of 1/512 division
        // Undoes the converter's 2 divisions per second, so the expected grade is found in seconds
        // while the judge works in divisions.
        const double errorSeconds = std::fabs(static_cast<double>(errorDivs)) / 2.0;
        // Stays 4 when no window matches, as errors past the last window take the last row's
        // quality.
        int expected = 4;
        for (int q = 0; q < 4; ++q) {
            // Inclusive like the judge: k = 64 is 0.0625 s and gives 1, k = 65 gives 2.
            if (errorSeconds <= windowsSeconds[q]) {
                expected = q + 1;
                break;
            }
        }
        EXPECT_EQ(static_cast<int>(judge.TouchQualityJudge(Press(JUDGE_LINE + errorDivs)).qualityId), expected) << k;
    }
}

// The press itself is the first of the three credits; the others come at distances 1.5 and 2.5.
TEST(BattleTouchQualityJudge, HoldOfThreeIsCreditedThreeTimes) {
    SpeedConverter time;
    BattleTouchQualityJudge judge(JUDGE_LINE, time, ROWS);
    // An error of 0.2 divisions lies between the 0.125 and 0.25 windows, so the press is Great. A
    // quality other than Perfect makes it visible that later steps carry it.
    const TouchJudgeResult press = judge.TouchQualityJudge(Press(0.75f + 0.2f, 3.0f));
    EXPECT_EQ(press, (TouchJudgeResult{TouchJudgeType::Right, TouchJudgeQuality::Great, 0, 3.0f}));
    struct Step {
        float distance;
        TouchJudgeType type;
        int judgeLength;
    };
    using T = TouchJudgeType;
    // The steps depend on their order, since the judge remembers what it has credited: 1.5 earns
    // credit 1, and 1.6 earns nothing because that credit is already given.
    for (const auto& s : {Step{0.2f, T::Undefine, 0}, Step{1.49f, T::Undefine, 0}, Step{1.5f, T::Right, 1},
                          Step{1.6f, T::Undefine, 0}, Step{2.5f, T::Right, 2}, Step{3.4f, T::Undefine, 0}}) {
        const TouchJudgeResult r = judge.TouchQualityJudge(Hold(TouchType::Stay, s.distance, 3.0f));
        EXPECT_EQ(r.type, s.type) << s.distance;
        EXPECT_EQ(r.judgeLength, s.judgeLength) << s.distance;
        EXPECT_EQ(r.qualityId, TouchJudgeQuality::Great) << "the press's quality is carried";
        EXPECT_EQ(r.blockLength, 3.0f);
    }
    // At 3.5 the hold is fully credited and its records go.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Stay, 3.5f, 3.0f)).type, T::Undefine);
    // Without records the judge returns a default result, with no quality carried over.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Stay, 4.5f, 3.0f)), TouchJudgeResult{});
    // Letting go after the last credit is therefore not a Break.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Up, 4.5f, 3.0f)), TouchJudgeResult{});
}

TEST(BattleTouchQualityJudge, ReleasingEarlyBreaks) {
    SpeedConverter time;
    BattleTouchQualityJudge judge(JUDGE_LINE, time, ROWS);
    using T = TouchJudgeType;
    // Length 3 released after two credits: Break.
    judge.TouchQualityJudge(Press(JUDGE_LINE, 3.0f));
    // The second credit, after the one for the press; the third would come at 2.5, so the release
    // at 2.0 is early.
    judge.TouchQualityJudge(Hold(TouchType::Stay, 1.5f, 3.0f));
    // A Break carries neither the press's quality nor the block length.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Up, 2.0f, 3.0f)),
              (TouchJudgeResult{T::Break, TouchJudgeQuality::Undefine, 0, 0.0f}));
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Up, 2.0f, 3.0f)).type, T::Undefine) << "records were dropped";
    // Length 2.5 has two credits; releasing after the second is not a break.
    judge.TouchQualityJudge(Press(JUDGE_LINE, 2.5f, 4));
    // For length 2.5 this credit is the last one, so the release at 2.0 below owes nothing. At the
    // same distance, length 3 breaks.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Stay, 1.5f, 2.5f, 4)).type, T::Right);
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Up, 2.0f, 2.5f, 4)).type, T::Undefine);
    // A tap leaves no hold records; its release is nothing.
    judge.TouchQualityJudge(Press(JUDGE_LINE, 1.0f, 5));
    // Distance 1.5 would earn a credit on a longer block; here there is no record to credit.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Stay, 1.5f, 1.0f, 5)), TouchJudgeResult{});
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Up, 1.5f, 1.0f, 5)).type, T::Undefine);
    // Blocks of one tile are kept apart by the key (node × 1000 + block); a new press replaces.
    judge.TouchQualityJudge(Press(JUDGE_LINE, 4.0f, 6, 0));
    // Gets key 6001 beside 6000 for block 0, so both holds run at once.
    judge.TouchQualityJudge(Press(JUDGE_LINE, 4.0f, 6, 1));
    judge.TouchQualityJudge(Hold(TouchType::Stay, 1.5f, 4.0f, 6, 0));
    // An error of 0.3 divisions is Good where the first press was Perfect, so the quality read
    // below shows which press the record belongs to.
    judge.TouchQualityJudge(Press(JUDGE_LINE + 0.3f, 4.0f, 6, 0));
    const TouchJudgeResult again = judge.TouchQualityJudge(Hold(TouchType::Stay, 1.5f, 4.0f, 6, 0));
    EXPECT_EQ(again.judgeLength, 1) << "count restarted by the new press";
    EXPECT_EQ(again.qualityId, TouchJudgeQuality::Good);
    // Block 1 gets its own first credit, untouched by the credit and the second press on block 0.
    EXPECT_EQ(judge.TouchQualityJudge(Hold(TouchType::Stay, 1.5f, 4.0f, 6, 1)).judgeLength, 1);
}

// With no rows there is no last row to fall back on, so even an exactly timed press gets no
// quality.
TEST(BattleTouchQualityJudge, NoRowsGradesUndefine) {
    SpeedConverter time;
    // Must exist before the judge, whose constructor logs the error.
    engine::LogCapture cap;
    BattleTouchQualityJudge judge(JUDGE_LINE, time, {});
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "ScoreJudge table has no rows: presses cannot be graded"));
    EXPECT_EQ(judge.TouchQualityJudge(Press(JUDGE_LINE)).qualityId, TouchJudgeQuality::Undefine);
}

TEST(ScoreJudgeRows, ComeFromTheTableInFileOrder) {
    Table<ScoreJudge_TableItem> table;
    // Row 2 stands before row 1 so that sorting by id would show, and the percentages check that
    // "75%" is read as 0.75.
    ASSERT_TRUE(table.ReadFromString("ScoreJudge",
                                     "id\ttext\tthreshold\tscorePercent\nint\tstring\tfloat\tfloat\nn\tn\tn\tn\n"
                                     "2\tGreat\t0.07\t75%\n1\tPerfect\t0.04\t100%\n",
                                     false));
    const auto rows = ScoreJudgeRowsFromTable(table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[0].threshold, 0.07f);
    EXPECT_EQ(rows[0].scorePercent, 0.75f);
    EXPECT_EQ(rows[1].id, 1);
}

// The collector publishes to a process-wide monitor, so it is reset on both sides of each test;
// values left by one test would otherwise be read by the next.
class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override { DataMonitorCenter::ResetInstanceForTests(); }
    void TearDown() override { DataMonitorCenter::ResetInstanceForTests(); }
    // An absent key reads as -1, a value no test here expects, so a figure that was not published
    // fails the comparison.
    static int Monitored(const char* key) { return DataMonitorCenter::Instance().GetAs<int>(key).value_or(-1); }
    static float MonitoredFloat(const char* key) { return DataMonitorCenter::Instance().GetAs<float>(key).value_or(-1.0f); }
};

// Each Right judgement adds 100 × the row's factor. A press whose quality id is above the
// boundary, here 1, resets the combo, and so does a Break.
TEST_F(ScoreTest, ScoringStepByJudgement) {
    BattleScoreCollector score({{1, 0.04f, 1.0f}, {2, 0.07f, 0.75f}, {3, 0.11f, 0.5f}});
    score.Init(1, 100);
    using T = TouchJudgeType;
    using Q = TouchJudgeQuality;
    struct Step {
        T type;
        Q quality;
        bool press;
        int score;
        int combo;
    };
    // The totals run on from step to step: two Perfects give 200, and a Great adds 75 for 275. The
    // same Great as a press adds 75 again but drops the combo to 0.
    for (const auto& s : {Step{T::Right, Q::Perfect, true, 100, 1}, Step{T::Right, Q::Perfect, false, 200, 2},
                          Step{T::Right, Q::Great, false, 275, 2},   // a hold credit cannot break the combo
                          Step{T::Undefine, Q::Perfect, true, 275, 2}, Step{T::Right, Q::Great, true, 350, 0},
                          Step{T::Right, Q::Perfect, true, 450, 1}, Step{T::Break, Q::Perfect, false, 450, 0},
                          Step{T::Right, Q::Perfect, true, 550, 1}, Step{T::Break, Q::Great, true, 550, 0},
                          Step{T::Right, Q::NotBad, false, 550, 0},    // no row: no points, combo unchanged
                          Step{T::Right, Q::Undefine, true, 550, 1}}) {  // no row, but id 0 is within the boundary
        score.TouchScoreCalc({s.type, s.quality, 0}, s.press);
        EXPECT_EQ(score.Score(), s.score);
        EXPECT_EQ(score.Combo(), s.combo);
        // The monitor must agree with the collector after each step, including those that change
        // nothing.
        EXPECT_EQ(Monitored("Score"), s.score);
        EXPECT_EQ(Monitored("Combo"), s.combo);
    }
}

// The base score is 1, so the points are the rounded factor itself. 0.5 gives 0 and 2.5 gives 2,
// where rounding halves up would give 1 and 3.
TEST_F(ScoreTest, PointsRoundHalfToEven) {
    for (auto [factor, points] : {std::pair{0.5f, 0}, std::pair{1.5f, 2}, std::pair{2.5f, 2}, std::pair{0.75f, 1},
                                  std::pair{0.25f, 0}, std::pair{1.0f, 1}}) {
        BattleScoreCollector score({{1, 0.04f, factor}});
        score.Init(1, 1);
        score.TouchScoreCalc({TouchJudgeType::Right, TouchJudgeQuality::Perfect, 0}, true);
        EXPECT_EQ(score.Score(), points) << factor;
    }
    EXPECT_EQ(BattleScoreCollector::GetIntScore(-0.5f), 0);
    EXPECT_EQ(BattleScoreCollector::GetIntScore(3.5f), 4);
    BattleScoreCollector big({{2, 0.1f, 0.75f}});
    big.Init(2, 10);  // a wider boundary: Great keeps the combo
    big.TouchScoreCalc({TouchJudgeType::Right, TouchJudgeQuality::Great, 0}, true);
    EXPECT_EQ(big.Score(), 8);  // 7.5 rounds to 8
    EXPECT_EQ(big.Combo(), 1);
    // A quality without a row counts as factor 0 and is no error, which is why such judgements add
    // no points.
    EXPECT_EQ(big.GetQualityFactor(TouchJudgeQuality::Perfect), 0.0f);
}

TEST_F(ScoreTest, SubscribersHearChangesOnly) {
    // A factor of 0 lets a correct press pass through the whole scoring step without changing the
    // score.
    BattleScoreCollector score({{1, 0.04f, 0.0f}});
    score.Init(1, 1);
    int calls = 0;
    DataChangeHandler onScore([&](const DataValue&) { ++calls; });
    DataMonitorCenter::Instance().Register("Score", onScore);
    score.SetScore(0);  // the first value reaches a subscriber registered before it
    score.TouchScoreCalc({TouchJudgeType::Right, TouchJudgeQuality::Perfect, 0}, true);  // 0 points: unchanged
    score.SetScore(5);
    // One call for the first value 0 and one for 5; the press in between is silent.
    EXPECT_EQ(calls, 2);
}

// With x as loops plus progress, the medal value is 3x up to x = 4/3, then rises by 1.5 per loop
// to 5 at x = 2, and is x + 3 from there. The medal is its floor and the percentage is the value
// over 6.
TEST_F(ScoreTest, MedalCurve) {
    struct Case {
        int loops;
        float progress;
        int medal;
        float percent;
    };
    // One loop and a half gives 4 + 1.5 × (1.5 - 4/3) = 4.25, so medal 4. From three loops on the
    // percentage passes 1 and the medal passes 6: nothing is capped.
    for (const auto& c : {Case{0, 0.0f, 0, 0.0f}, Case{0, 1.0f / 3.0f, 1, 1.0f / 6.0f}, Case{0, 0.66f, 1, 0.33f},
                          Case{0, 1.0f, 3, 0.5f}, Case{1, 0.0f, 3, 0.5f}, Case{1, 0.3333334f, 4, 4.0000002f / 6.0f},
                          Case{1, 0.5f, 4, 4.25f / 6.0f}, Case{2, 0.0f, 5, 5.0f / 6.0f}, Case{2, 0.5f, 5, 5.5f / 6.0f},
                          Case{3, 0.0f, 6, 1.0f}, Case{3, 0.5f, 6, 6.5f / 6.0f}, Case{5, 0.0f, 8, 8.0f / 6.0f}}) {
        BattleMedalProcess medal;
        // Set before SetProcess, which adds it to the progress.
        medal.loopCount = c.loops;
        medal.SetProcess(c.progress);
        EXPECT_EQ(medal.medal, c.medal) << c.loops << " + " << c.progress;
        EXPECT_EQ(Monitored("BattleMedal"), c.medal);
        EXPECT_FLOAT_EQ(MonitoredFloat("BattleMedalPercent"), c.percent) << c.loops << " + " << c.progress;
        EXPECT_EQ(MonitoredFloat("BattleProcess"), static_cast<float>(c.loops) + c.progress);
    }
    // The float nearest 4/3 still gets the value of the first, steeper piece, compared exactly.
    EXPECT_EQ(BattleMedalProcess::MedalValue(1.3333334f), 3.0f * 1.3333334f);
    // Guards the joint at 2: a result a hair under 5 would floor to 4 and cost a medal.
    EXPECT_EQ(std::floor(BattleMedalProcess::MedalValue(2.0f)), 5.0f);
}

}  // namespace
}  // namespace game
