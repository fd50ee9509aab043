// Battle core speed. Chart generation runs once per level load, between scenes; a long song must not
// stall the load (target: a 20,000-event track in under 5 ms).
#include <benchmark/benchmark.h>

#include "battle/EventTrackConfigLoader.h"

namespace {

// A track whose gaps cycle through every tile kind: singles, doubles, absorbed holds, long holds and
// events dropped as too close, at 44.1 kHz and 120 bpm with a base beat of 1.
std::shared_ptr<const game::MusicTimingData> LongTrack(int eventCount) {
    const int gaps[] = {22050, 6000, 22050, 30000, 44100, 40, 22050, 11025, 22050, 60000, 21000, 26000};
    std::vector<game::MusicTimingEvent> events;
    events.reserve(eventCount);
    int sample = 0;
    for (int i = 0; i < eventCount; ++i) {
        events.push_back({sample});
        sample += gaps[i % 12];
    }
    game::MusicTempoSection section;
    section.samplesPerBeat = 22050.0;
    section.beatsPerMeasure = 4;
    section.bpm = 120.0;
    return std::make_shared<game::MusicTimingData>("bench.json", 44100, static_cast<int64_t>(sample) + 88200,
                                                   std::vector<game::MusicTempoSection>{section},
                                                   std::vector<game::MusicTimingTrack>{game::MusicTimingTrack("Level_bench", std::move(events))});
}

void BM_ChartOf20000Events(benchmark::State& state) {
    auto timing = LongTrack(20000);
    game::SeededBattleRandom random(12345);
    size_t tiles = 0;
    for (auto _ : state) {
        game::EventTrackConfigLoader loader(timing, "Level_bench", 1.0f, random);
        auto chart = loader.GetBattleData();
        tiles = chart->phases[0]->nodes.size();
        benchmark::DoNotOptimize(chart);
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_ChartOf20000Events)->Unit(benchmark::kMillisecond);

}  // namespace
