// Frame statistics: intervals only between consecutive presents, nearest-rank quantiles, the 5 %
// budget margin, the longest frame with what was on screen, and the JSON line `--stats` prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/FrameStats.h"

namespace {

TEST(FrameStatsTest, IntervalsQuantilesBudgetAndTheJsonLine) {
    engine::FrameStats s;
    EXPECT_EQ(s.IntervalMs(0.5), 0) << "no samples";
    double t = 0;
    auto frame = [&](double intervalMs, double workMs, bool presented, const char* during) {
        t += intervalMs / 1000.0;
        s.Record(workMs / 1000.0, presented, t, during);
    };
    frame(16.7, 2, true, "Boot");  // the first present starts the first interval
    for (int i = 0; i < 97; ++i) frame(16.7, 3, true, "MainScene");
    frame(17.4, 3, true, "MainScene");   // inside the 5 % margin
    frame(40.0, 9, true, "BattleScene");  // over budget and the longest
    frame(500, 1, false, "MainScene");    // nothing changed: no present
    frame(16.7, 1, true, "MainScene");    // after a frame without a present: no interval either
    frame(16.7, 1, true, "MainScene");
    EXPECT_EQ(s.frames(), 103);
    ASSERT_EQ(s.intervals().size(), 100u);
    EXPECT_NEAR(s.IntervalMs(0.5), 16.7, 1e-3);
    EXPECT_NEAR(s.IntervalMs(0.99), 17.4, 1e-3) << "the 99th of 100";
    EXPECT_NEAR(s.IntervalMs(1.0), 40.0, 1e-3);
    EXPECT_DOUBLE_EQ(s.overBudgetShare(), 0.01);
    EXPECT_NEAR(s.WorkMs(0.5), 3, 1e-3);

    auto j = nlohmann::json::parse(s.Json());
    for (const char* key : {"frames", "p50Ms", "p99Ms", "maxMs", "overBudgetShare", "workP50Ms", "workP99Ms", "longest"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["frames"], 103);
    EXPECT_DOUBLE_EQ(j["longest"]["ms"].get<double>(), 40.0);
    EXPECT_EQ(j["longest"]["during"], "BattleScene");
    EXPECT_EQ(s.Json().find('\n'), std::string::npos) << "one line";
}

}  // namespace
