// Reading a large table: the whole start-up cost of a 10,000-row song list (target: under 5 ms), and
// how many allocations each row costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/Log.h"
#include "tables/Music_TableItem.h"
#include "tables/Table.h"

// Every allocation of this program is counted, so each read reports how many it made per row.
namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

std::string MusicText(int rows) {
    std::string text =
        "id\tname\topen_type\topen_value\tsinger\tbasebeat\n"
        "int\tstring\tint\tint\tstring\tfloat\n"
        "song id\tsong name\tunlock\tamount\tperformer\tbase beat\n";
    for (int i = 1; i <= rows; ++i) {
        text += std::to_string(i) + "\tSong_" + std::to_string(i) + "\t" + std::to_string(i % 7) + "\t" +
                std::to_string(i * 10) + "\tPerformer number " + std::to_string(i % 97) + "\t" +
                (i % 2 ? "0.5" : "50%") + "\r\n";
    }
    return text;
}

// Scan, convert and build every row object, as TableMgr does at start-up.
void BM_ReadMusicTable(benchmark::State& state) {
    const std::string text = MusicText(static_cast<int>(state.range(0)));
    engine::Log::SetConsoleOutput(false);
    const long before = g_allocations.load();
    for (auto _ : state) {
        game::Table<game::Music_TableItem> table;
        bool ok = table.ReadFromString("Table/Music", text, false);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(table.ItemCount());
    }
    state.counters["allocsPerRow"] = static_cast<double>(g_allocations.load() - before) /
                                     static_cast<double>(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadMusicTable)->Arg(10000)->Unit(benchmark::kMillisecond);

// The text scan alone (rows kept as cell texts), to see how the cost splits.
void BM_ScanMusicTable(benchmark::State& state) {
    const std::string text = MusicText(static_cast<int>(state.range(0)));
    const long before = g_allocations.load();
    for (auto _ : state) {
        game::TableLoader table;
        bool ok = table.ReadFromString("Table/Music", text, false);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["allocsPerRow"] = static_cast<double>(g_allocations.load() - before) /
                                     static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanMusicTable)->Arg(10000)->Unit(benchmark::kMillisecond);

// Looking a song up by its integer id, as the song list and the battle do.
void BM_LookupById(benchmark::State& state) {
    const std::string text = MusicText(10000);
    engine::Log::SetConsoleOutput(false);
    game::Table<game::Music_TableItem> table;
    table.ReadFromString("Table/Music", text, false);
    int id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.GetItemByID(id));
        id = id % 10000 + 1;
    }
}
BENCHMARK(BM_LookupById);

}  // namespace
