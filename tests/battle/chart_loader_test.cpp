// Chart generation from event tracks: tile kinds by gap, truncation, holds, lanes, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <string>

#include "battle/EventTrackConfigLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {
namespace {

// Timing data with one tempo section of samplesPerBeat and the events of track "Level_t".
std::shared_ptr<const MusicTimingData> Timing(std::vector<int> starts, int64_t length, double samplesPerBeat = 500.0,
                                              int sampleRate = 1000) {
    std::vector<MusicTimingEvent> events;
    for (int s : starts) events.push_back(MusicTimingEvent{s});
    MusicTempoSection section;
    section.samplesPerBeat = samplesPerBeat;
    section.beatsPerMeasure = 3;
    section.bpm = section.GetBeatsPerMinute(sampleRate);
    return std::make_shared<MusicTimingData>("t.json", sampleRate, length, std::vector<MusicTempoSection>{section},
                                             std::vector<MusicTimingTrack>{MusicTimingTrack("Level_t", std::move(events))});
}

// With 500 samples per beat and base beat 2, one beat division is 1000 samples.
std::shared_ptr<VexaBattleData> Chart(std::vector<int> starts, int64_t length = 100000, uint32_t seed = 1) {
    SeededBattleRandom random(seed);
    EventTrackConfigLoader loader(Timing(std::move(starts), length), "Level_t", 2.0f, random);
    return loader.GetBattleData();
}

struct Tile {
    PlayNodeType type;
    float start;
    float length;  // first block's length
};

std::vector<Tile> Tiles(const VexaBattleData& chart) {
    std::vector<Tile> tiles;
    for (const auto& node : chart.phases.at(0)->nodes) tiles.push_back({node->type, node->Start(), node->blocks.at(0).length});
    return tiles;
}

TEST(EventTrackConfigLoader, ChartHeaderAndSinglePhase) {
    auto chart = Chart({0, 1000});
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->beatUnit, 0);
    EXPECT_EQ(chart->strichBeat, 3);
    EXPECT_EQ(chart->sampleRate, 1000);
    EXPECT_EQ(chart->samplePerBeat, 500.0f);
    ASSERT_EQ(chart->phases.size(), 1u);
    const auto& phase = *chart->phases[0];
    EXPECT_EQ(phase.index, 0);
    EXPECT_EQ(phase.bpm, 120.0f);
    EXPECT_EQ(phase.baseBeat, 2.0f);
    EXPECT_EQ(phase.start, 0.0f);
    ASSERT_EQ(phase.nodes.size(), 1u);
    EXPECT_EQ(phase.nodes[0]->phaseData, &phase);
    EXPECT_EQ(phase.nodes[0]->indexInPhase, 0);
}

TEST(EventTrackConfigLoader, NoTilesWithoutASecondEventOrWithoutTheTrack) {
    for (const auto& starts : {std::vector<int>{}, std::vector<int>{5000}}) {
        auto chart = Chart(starts);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->phases.size(), 1u);
        EXPECT_TRUE(chart->phases[0]->nodes.empty());
    }
    SeededBattleRandom random(1);
    EventTrackConfigLoader loader(Timing({0, 1000, 3000}, 10000), "Level_missing", 2.0f, random);
    ASSERT_NE(loader.GetBattleData(), nullptr);
    EXPECT_TRUE(loader.GetBattleData()->phases.at(0)->nodes.empty());
    EXPECT_TRUE(loader.IsLoaded());
}

// The tile an event becomes, by the gap to the next event (f = 1000 samples per division).
TEST(EventTrackConfigLoader, TileKindByGap) {
    struct Case {
        const char* name;
        std::vector<int> starts;
        std::vector<Tile> tiles;
    };
    const auto S = PlayNodeType::Single;
    const auto D = PlayNodeType::Double;
    const auto L = PlayNodeType::Long;
    const std::vector<Case> cases = {
        // 50 samples or less: the earlier event is dropped; 1050 / 1000 truncates to 1.04 in float.
        {"gap 50 drops", {0, 1000, 1050, 5000, 6200}, {{L, 1.04f, 3.95f}, {S, 5.0f, 1.0f}}},
        // 51 samples: the event absorbs the next; the span to the event after decides double or hold.
        {"gap 51 absorbs into a hold", {0, 1000, 1051, 5000, 6200}, {{L, 1.0f, 4.0f}, {S, 5.0f, 1.0f}}},
        {"gap 51 absorbs into a double", {0, 1000, 1051, 2000, 3000}, {{D, 1.0f, 1.0f}, {S, 2.0f, 1.0f}}},
        // 0.99 of a division: 989 absorbs, 990 is a single.
        {"gap 989", {0, 1000, 1989, 2400, 3400}, {{D, 1.0f, 1.0f}, {S, 2.4f, 1.0f}}},
        // (the event at 1990 lies inside the single before it and moves to its end, 2000)
        {"gap 990", {0, 1000, 1990, 3000}, {{S, 1.0f, 1.0f}, {S, 2.0f, 1.0f}}},
        // span 1.5: 1499 samples to the second successor is a double, 1500 a hold of 1.5.
        {"span 1499", {0, 1000, 1500, 2499, 3600}, {{D, 1.0f, 1.0f}, {S, 2.49f, 1.0f}}},
        {"span 1500", {0, 1000, 1500, 2500, 3600}, {{L, 1.0f, 1.5f}, {S, 2.5f, 1.0f}}},
        // 1.5 divisions: 1499 is a single, 1500 a hold of 1.5.
        {"gap 1499", {0, 1000, 2499, 3500}, {{S, 1.0f, 1.0f}, {S, 2.49f, 1.0f}}},
        {"gap 1500", {0, 1000, 2500, 3500}, {{L, 1.0f, 1.5f}, {S, 2.5f, 1.0f}}},
        // Holds never exceed 8 divisions, from a long gap or from an absorbed span.
        {"hold capped from gap", {0, 1000, 20000, 21000}, {{L, 1.0f, 8.0f}, {S, 20.0f, 1.0f}}},
        {"hold capped from span", {0, 1000, 1500, 30000, 31000}, {{L, 1.0f, 8.0f}, {S, 30.0f, 1.0f}}},
        // Hold lengths truncate to hundredths too: 2467 samples give 2.46.
        {"hold length truncated", {0, 1000, 3467, 4500}, {{L, 1.0f, 2.46f}, {S, 3.46f, 1.0f}}},
        // An event inside the previous tile moves to its end; its gap is measured from there.
        {"moved to tile end", {0, 1000, 1100, 1400, 3500, 4500}, {{D, 1.0f, 1.0f}, {L, 2.0f, 1.5f}, {S, 3.5f, 1.0f}}},
    };
    for (const auto& c : cases) {
        auto chart = Chart(c.starts, 100000);
        ASSERT_NE(chart, nullptr) << c.name;
        auto tiles = Tiles(*chart);
        // The last event of each case is not listed: it becomes a hold to the clip's end.
        ASSERT_GE(tiles.size(), c.tiles.size()) << c.name;
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].type, c.tiles[i].type) << c.name << " tile " << i;
            EXPECT_FLOAT_EQ(tiles[i].start, c.tiles[i].start) << c.name << " tile " << i;
            EXPECT_FLOAT_EQ(tiles[i].length, c.tiles[i].length) << c.name << " tile " << i;
        }
    }
}

TEST(EventTrackConfigLoader, StartsTruncateToHundredthsInFloat) {
    // 2350 / 1000 × 100 is 234.99998 in 32-bit float, so the tile starts at 2.34, not 2.35.
    for (auto [sample, start] : {std::pair{2350, 2.34f}, std::pair{1239, 1.23f}, std::pair{3550, 3.55f}}) {
        auto chart = Chart({0, sample, sample + 1200});
        ASSERT_FALSE(chart->phases[0]->nodes.empty());
        EXPECT_FLOAT_EQ(chart->phases[0]->nodes[0]->Start(), start) << sample;
        EXPECT_EQ(chart->phases[0]->nodes[0]->Start(), std::floor(static_cast<float>(sample) / 1000.0f * 100.0f) * 0.01f);
    }
}

TEST(EventTrackConfigLoader, LastEventIsMeasuredToTheClipEnd) {
    struct Case {
        int64_t length;
        PlayNodeType type;
        float holdLength;
    };
    // Last event at 5000: the clip's end decides. Between 51 samples and 0.99 division it is a single,
    // never a double on two lanes (nothing follows that it could absorb).
    for (const auto& c : {Case{5600, PlayNodeType::Single, 1.0f}, Case{5989, PlayNodeType::Single, 1.0f},
                          Case{6400, PlayNodeType::Single, 1.0f}, Case{6500, PlayNodeType::Long, 1.5f},
                          Case{9000, PlayNodeType::Long, 4.0f}, Case{50000, PlayNodeType::Long, 8.0f}}) {
        auto chart = Chart({0, 5000}, c.length);
        ASSERT_EQ(chart->phases[0]->nodes.size(), 1u) << c.length;
        const auto& node = *chart->phases[0]->nodes[0];
        EXPECT_EQ(node.type, c.type) << c.length;
        ASSERT_EQ(node.blocks.size(), 1u) << c.length;
        EXPECT_FLOAT_EQ(node.blocks[0].length, c.holdLength) << c.length;
    }
    // 50 samples or less before the end: dropped.
    EXPECT_TRUE(Chart({0, 5000}, 5050)->phases[0]->nodes.empty());
}

TEST(EventTrackConfigLoader, EventAtTheClipsLastSampleEndsGeneration) {
    auto chart = Chart({0, 1000, 9999, 10000, 12000}, 10000);
    ASSERT_EQ(chart->phases[0]->nodes.size(), 1u);
    EXPECT_FLOAT_EQ(chart->phases[0]->nodes[0]->Start(), 1.0f);
    // The hold of the event before runs to the end: 8999 samples, capped at 8.
    EXPECT_FLOAT_EQ(chart->phases[0]->nodes[0]->End(), 9.0f);
    EXPECT_EQ(Chart({0, 1000, 9998}, 10000)->phases[0]->nodes.size(), 1u) << "9998 is dropped, 2 samples from the end";
}

TEST(EventTrackConfigLoader, DoubleBlocksShareStartOnAlternateLanes) {
    auto chart = Chart({0, 1000, 1200, 2000, 2200, 3000, 4500, 4700, 5500});
    const auto& nodes = chart->phases[0]->nodes;
    ASSERT_EQ(nodes.size(), 5u);
    for (int i : {0, 1, 3}) {
        ASSERT_EQ(nodes[i]->type, PlayNodeType::Double) << i;
        ASSERT_EQ(nodes[i]->blocks.size(), 2u);
        EXPECT_EQ(nodes[i]->blocks[0].start, nodes[i]->blocks[1].start);
        EXPECT_EQ(nodes[i]->blocks[0].length, 1.0f);
        EXPECT_EQ(std::abs(nodes[i]->blocks[0].trackId - nodes[i]->blocks[1].trackId), 2) << "lanes 0/2 or 1/3";
        EXPECT_FLOAT_EQ(nodes[i]->End(), nodes[i]->Start() + 1.0f);
    }
    // Two doubles in a row take complementary pairs; a double after a single avoids the single's pair.
    EXPECT_EQ(nodes[0]->blocks[0].trackId % 2 != nodes[1]->blocks[0].trackId % 2, true);
    ASSERT_EQ(nodes[2]->type, PlayNodeType::Long);
    EXPECT_NE(nodes[3]->blocks[0].trackId % 2, nodes[2]->blocks[0].trackId % 2);
}

// Over many seeds: no tile shares a lane with the tile before it, doubles never use neighbouring lanes,
// every lane gets used, and the layout differs from one load to the next.
TEST(EventTrackConfigLoader, LaneRulesHoldOverManySeeds) {
    std::vector<int> starts{0};
    int s = 1000;
    const int pattern[] = {1000, 300, 1000, 1200, 2000, 200, 200, 1000, 500, 1100, 300, 700};
    for (int k = 0; k < 240; ++k) {
        starts.push_back(s);
        s += pattern[k % 12];
    }
    std::set<std::vector<int>> layouts;
    std::set<int> lanesUsed;
    for (uint32_t seed = 0; seed < 300; ++seed) {
        auto chart = Chart(starts, s + 20000, seed);
        std::vector<int> layout;
        std::set<int> previous;
        int doubles = 0;
        for (const auto& node : chart->phases[0]->nodes) {
            std::set<int> lanes;
            for (const auto& b : node->blocks) {
                ASSERT_GE(b.trackId, 0);
                ASSERT_LE(b.trackId, 3);
                lanes.insert(b.trackId);
                layout.push_back(b.trackId);
                lanesUsed.insert(b.trackId);
            }
            ASSERT_EQ(lanes.size(), node->blocks.size()) << "seed " << seed;
            if (node->type == PlayNodeType::Double) {
                ++doubles;
                ASSERT_TRUE(lanes == std::set<int>({0, 2}) || lanes == std::set<int>({1, 3})) << "seed " << seed;
            }
            for (int lane : lanes) ASSERT_EQ(previous.count(lane), 0u) << "seed " << seed << " shares a lane";
            previous = lanes;
        }
        ASSERT_GT(doubles, 0);
        layouts.insert(layout);
    }
    EXPECT_EQ(lanesUsed, std::set<int>({0, 1, 2, 3}));
    EXPECT_GT(layouts.size(), 290u);
    // The same seed gives the same lanes.
    auto lanesOf = [&](uint32_t seed) {
        std::vector<int> lanes;
        const auto chart = Chart(starts, s + 20000, seed);
        for (const auto& node : chart->phases[0]->nodes) {
            for (const auto& b : node->blocks) lanes.push_back(b.trackId);
        }
        return lanes;
    };
    EXPECT_EQ(lanesOf(7), lanesOf(7));
}

// The game draws its lanes from the engine's global generator through the adapter.
TEST(EventTrackConfigLoader, EngineRandomThroughTheAdapter) {
    std::vector<int> starts{0};
    for (int k = 0; k < 200; ++k) starts.push_back(1000 + k * 700);
    auto lanes = [&](uint32_t seed) {
        engine::Random::InitState(seed);
        StaticRandomAdapter<engine::Random> random;
        EventTrackConfigLoader loader(Timing(starts, 1000000), "Level_t", 2.0f, random);
        std::vector<int> out;
        for (const auto& node : loader.GetBattleData()->phases[0]->nodes) out.push_back(node->blocks[0].trackId);
        return out;
    };
    EXPECT_EQ(lanes(5), lanes(5));
    EXPECT_NE(lanes(5), lanes(6));
}

TEST(EventTrackConfigLoader, TileStartsNeverBeforeThePreviousEnd) {
    std::vector<int> starts{0};
    for (int k = 0, s = 700; k < 500; ++k, s += 137 + (k * 389) % 1700) starts.push_back(s);
    auto chart = Chart(starts, 2000000);
    float previousEnd = -1.0f;
    for (const auto& node : chart->phases[0]->nodes) {
        EXPECT_GE(node->Start() + 0.01f, previousEnd);
        EXPECT_LE(node->End() - node->Start(), 8.0f);
        previousEnd = node->End();
    }
}

TEST(EventTrackConfigLoader, RefusesDataThatCannotGiveAChart) {
    struct Case {
        std::shared_ptr<const MusicTimingData> timing;
        float baseBeat;
        std::string message;
    };
    auto noTempo = std::make_shared<MusicTimingData>("n.json", 1000, 10000, std::vector<MusicTempoSection>{},
                                                     std::vector<MusicTimingTrack>{});
    const std::vector<Case> cases = {
        {nullptr, 1.0f, "Chart \"Level_t\": no timing data is registered"},
        {noTempo, 1.0f, "Chart \"Level_t\" of \"n.json\": the timing data has no tempo section"},
        {Timing({0, 1000}, 10000, 0.0), 1.0f, "Chart \"Level_t\" of \"t.json\": samples per beat must be greater than 0, not 0"},
        {Timing({0, 1000}, 10000, -5.0), 1.0f, "Chart \"Level_t\" of \"t.json\": samples per beat must be greater than 0, not -5"},
        {Timing({0, 1000}, 10000), 0.0f, "Chart \"Level_t\" of \"t.json\": base beat must be greater than 0, not 0"},
        {Timing({0, 1000}, 10000), -1.0f, "Chart \"Level_t\" of \"t.json\": base beat must be greater than 0, not -1"},
        {Timing({0, 1000}, 10000), NAN, "Chart \"Level_t\" of \"t.json\": base beat must be greater than 0, not nan"},
        {Timing({0, 1000}, 10000, 1e-30), 1.0f, "Chart \"Level_t\" of \"t.json\": samples per beat division must be at least 1, not 1e-30"},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        SeededBattleRandom random(1);
        EventTrackConfigLoader loader(c.timing, "Level_t", c.baseBeat, random);
        EXPECT_TRUE(loader.IsLoaded());
        EXPECT_EQ(loader.GetBattleData(), nullptr) << c.message;
        EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.message)) << c.message;
    }
}

// A random source that replays scripted draws, to drive the lane pickers step by step.
class ScriptedRandom : public IBattleRandom {
public:
    std::deque<int> draws;
    std::vector<std::pair<int, int>> ranges;
    int Range(int lo, int hi) override {
        ranges.push_back({lo, hi});
        int v = draws.empty() ? lo : draws.front();
        if (!draws.empty()) draws.pop_front();
        return v;
    }
    float Value() override { return 0.0f; }
};

class PickerProbe : public IBattleConfigLoader {
public:
    explicit PickerProbe(IBattleRandom& r) : IBattleConfigLoader(r) {}
    bool IsLoaded() const override { return true; }
    void Load() override {}
    std::shared_ptr<VexaBattleData> GetBattleData() override { return nullptr; }
    void Dispose() override {}
    using IBattleConfigLoader::GetAccompanyRandom;
    using IBattleConfigLoader::GetDoubleRandom;
    using IBattleConfigLoader::GetRandom;
    void Set(LaneOrder order, int count) {
        randomList = order;
        lastRandomCount = count;
    }
};

TEST(LanePickers, GetRandomSwapsFreshLanesToTheFront) {
    ScriptedRandom random;
    PickerProbe probe(random);
    random.draws = {3};
    EXPECT_EQ(probe.GetRandom(1), (IBattleConfigLoader::LaneOrder{3, 1, 2, 0}));
    EXPECT_EQ(random.ranges.back(), (std::pair{0, 4}));
    // One lane occupied: the draw is from [1, 4) and the pick is swapped to the front.
    random.draws = {2};
    EXPECT_EQ(probe.GetRandom(1), (IBattleConfigLoader::LaneOrder{2, 3, 1, 0}));
    EXPECT_EQ(random.ranges.back(), (std::pair{1, 4}));
    // Two occupied, two asked for: draws from [2, 4) then [3, 4).
    probe.Set({0, 1, 2, 3}, 2);
    random.draws = {3, 3};
    EXPECT_EQ(probe.GetRandom(2), (IBattleConfigLoader::LaneOrder{3, 2, 0, 1}));
    EXPECT_EQ(probe.GetLastRandomCount(), 2);
    probe.Set({0, 1, 2, 3}, 1);
    EXPECT_THROW(
        {
            try {
                probe.GetRandom(4);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "占位冲突！");
                throw;
            }
        },
        std::runtime_error);
}

TEST(LanePickers, GetDoubleRandomPairs) {
    ScriptedRandom random;
    PickerProbe probe(random);
    probe.Set({2, 0, 1, 3}, 1);  // after a single on lane 2
    EXPECT_EQ(probe.GetDoubleRandom(), (IBattleConfigLoader::LaneOrder{1, 3, 2, 0}));
    EXPECT_TRUE(random.ranges.empty());
    EXPECT_EQ(probe.GetDoubleRandom(), (IBattleConfigLoader::LaneOrder{2, 0, 1, 3}));  // double after double
    probe.Set({0, 1, 2, 3}, 0);
    random.draws = {3};  // reference lane randomList[3] = 3
    EXPECT_EQ(probe.GetDoubleRandom(), (IBattleConfigLoader::LaneOrder{0, 2, 1, 3}));
    EXPECT_EQ(random.ranges.back(), (std::pair{0, 4}));
    probe.Set({0, 1, 2, 3}, 3);
    try {
        probe.GetDoubleRandom();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "双黑占位冲突：3");
    }
}

TEST(LanePickers, GetAccompanyRandomTakesAnEdgeLane) {
    ScriptedRandom random;
    PickerProbe probe(random);
    struct Case {
        IBattleConfigLoader::LaneOrder before;
        int count;
        int draw;
        IBattleConfigLoader::LaneOrder after;
    };
    for (const auto& c : {Case{{0, 1, 2, 3}, 1, -1, {3, 1, 0, 2}}, Case{{3, 1, 2, 0}, 1, -1, {0, 2, 3, 1}},
                          Case{{1, 0, 2, 3}, 1, 0, {3, 0, 1, 2}}, Case{{2, 0, 1, 3}, 1, 0, {3, 1, 0, 2}},
                          Case{{2, 0, 1, 3}, 1, 1, {0, 3, 2, 1}}, Case{{1, 0, 2, 3}, 1, 1, {0, 2, 3, 1}},
                          Case{{1, 3, 2, 0}, 2, -1, {0, 2, 3, 1}}}) {
        probe.Set(c.before, c.count);
        random.draws.clear();
        if (c.draw >= 0) random.draws.push_back(c.draw);
        EXPECT_EQ(probe.GetAccompanyRandom(), c.after);
        EXPECT_EQ(probe.GetLastRandomCount(), 1);
    }
}

TEST(VexaPlayNodeData, StartAndEndNeedBlocks) {
    VexaPlayNodeData node;
    try {
        (void)node.Start();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "块数组为空");
    }
    EXPECT_THROW((void)node.End(), std::runtime_error);
    node.blocks = {{0, 2.0f, 1.0f}, {2, 1.5f, 3.0f}};
    EXPECT_EQ(node.Start(), 2.0f);
    EXPECT_EQ(node.End(), 4.5f);
}

}  // namespace
}  // namespace game
