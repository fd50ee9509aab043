// The soak: `tiles play`'s battle (PlaySong, the real battle scene on the headless engine) run many
// times in one process over every shipped song, with random touch scripts made from each battle's
// chart: presses early and late, missed tiles, presses on empty lanes, one to three passes, revives
// taken or declined, and some battles on auto play. After every battle it reads the process's
// resident memory and open files and counts error lines in the log.
//
//   tiles_soak [--battles N] [--seed S] [--scripts DIR]
//
// Fails (exit 1) on a battle that cannot be played or ends in a state it cannot leave, on any error
// line, on more open files than after the first pass over the songs, or on resident memory that grows
// more than 5 % after that first pass (the last 90 % of the battles, at least the songs once). With
// --scripts every battle's presses are kept as `tiles play --input` files, and a failing battle
// prints the `tiles play` line that replays it.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/PlayCommand.h"
#include "game/PlayRun.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"
#include "support/RandomPlayer.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// What the process holds after handing the allocator's free memory back, so the figure follows what
// is still in use rather than when the allocator happens to return a freed song's samples.
long ResidentKiB() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n - 1;  // the listing's own descriptor
}

// The shipped songs by name, from the song table's source (id, name, ...; three header rows).
std::vector<std::string> SongNames() {
    std::ifstream in(std::string(TILES_SOURCE_DIR) + "/content/Resources/Table/Music.txt");
    std::vector<std::string> names;
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        if (row < 3 || line.empty()) continue;
        std::istringstream cells(line);
        std::string id, name;
        std::getline(cells, id, '\t');
        std::getline(cells, name, '\t');
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

struct BattlePlan {
    std::string song;
    uint32_t seed = 0;
    int32_t loops = 1;
    bool revive = false;
    bool autoPlay = false;
};

void WriteScript(const fs::path& file, const std::vector<PlayScriptEntry>& script) {
    std::ofstream out(file);
    for (const PlayScriptEntry& e : script) {
        char ms[32];
        auto [end, ec] = std::to_chars(ms, ms + sizeof ms, std::round(e.ms * 1000.0) / 1000.0);
        out << "{\"pass\": " << e.pass << ", \"ms\": " << std::string(ms, end) << ", \"lane\": " << e.lane
            << ", \"action\": \"" << (e.down ? "down" : "up") << "\"}\n";
    }
}

std::string ReplayLine(const BattlePlan& p, const fs::path& script) {
    std::string line = "tiles play " + p.song + (p.autoPlay ? " --auto" : " --input " + script.string()) +
                       " --loops " + std::to_string(p.loops) + " --revive " + (p.revive ? "yes" : "no") + " --seed " +
                       std::to_string(p.seed);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    int battles = 1000;
    uint32_t seed = 1;
    fs::path scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--battles" && hasValue) battles = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seed" && hasValue) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--scripts" && hasValue) scripts = argv[++i];
        else {
            std::cerr << "usage: tiles_soak [--battles N] [--seed S] [--scripts DIR]\n";
            return 2;
        }
    }
    engine::Log::SetConsoleOutput(false);
    const std::vector<std::string> songs = SongNames();
    if (songs.empty()) {
        std::cerr << "tiles_soak: no songs in the song table\n";
        return 1;
    }
    if (!scripts.empty()) fs::create_directories(scripts);
    // Memory and files settle during the first pass over the songs; after it they must stay flat.
    const int settled = std::max(static_cast<int>(songs.size()), battles / 10);

    // A random player: presses moved by up to about ±120 ms, 2 % of the tiles left alone (misses), 1 % of
    // the presses on another lane and up to two stray presses a pass (errors on empty lanes).
    const testplayer::RandomPlayer player;
    std::mt19937 rng(seed);
    std::vector<std::string> order;
    long baseRss = 0, maxRss = 0;
    int baseFiles = 0, maxFiles = 0, errors = 0, failures = 0, passesPlayed = 0, revives = 0;
    int misses = 0, wrongTouches = 0, restarts = 0;
    std::map<std::string, int> perQuality;
    for (int b = 1; b <= battles; ++b) {
        if (order.empty()) {
            order = songs;
            std::shuffle(order.begin(), order.end(), rng);
        }
        BattlePlan plan;
        plan.song = order.back();
        order.pop_back();
        plan.seed = static_cast<uint32_t>(rng());
        plan.loops = 1 + static_cast<int32_t>(rng() % 3);
        plan.revive = rng() % 10 < 6;
        plan.autoPlay = rng() % 100 < 15;

        PlayOptions options;
        options.song = plan.song;
        options.seed = plan.seed;
        options.loops = plan.loops;
        options.revive = plan.revive;
        options.autoPlay = plan.autoPlay;
        PlayExtras extras;
        std::vector<PlayScriptEntry> used;
        std::mt19937 scriptRng(plan.seed);
        if (!plan.autoPlay) {
            extras.scriptFromChart = [&](const VexaBattleData& chart, double division, int32_t rate) {
                used = testplayer::RandomScript(player, chart, division, rate, plan.loops, scriptRng);
                return used;
            };
        }

        engine::LogCapture capture;
        PlayResult result;
        std::string error;
        const bool played = PlaySong(options, result, error, extras);
        const fs::path scriptFile = scripts.empty() ? fs::path("script.jsonl") : scripts / ("battle-" + std::to_string(b) + ".jsonl");
        if (!scripts.empty() && !plan.autoPlay) WriteScript(scriptFile, used);

        std::vector<std::string> problems;
        if (!played) problems.push_back(error);
        else if (!result.problem.empty()) problems.push_back(result.problem);
        for (const engine::LogEntry& e : capture.Entries())
            if (e.level == engine::LogLevel::Error) problems.push_back("error line: " + e.text);
        errors += static_cast<int>(capture.Count(engine::LogLevel::Error));
        passesPlayed += result.passes;
        for (const PlayTouch& t : result.touches) perQuality[t.quality]++;
        revives += plan.revive ? 1 : 0;
        misses += result.accuracy.misses;
        wrongTouches += result.accuracy.errors;
        restarts += static_cast<int>(result.restartTimes.size());

        const long rss = ResidentKiB();
        const int files = OpenFiles();
        if (b == settled) {
            baseRss = rss;
            baseFiles = files;
        }
        if (b > settled) {
            maxRss = std::max(maxRss, rss);
            maxFiles = std::max(maxFiles, files);
        }
        if (!problems.empty()) {
            ++failures;
            std::cerr << "battle " << b << " (" << ReplayLine(plan, scriptFile) << "):\n";
            for (const auto& p : problems) std::cerr << "  " << p << "\n";
        }
        if (b % 50 == 0 || b == battles || std::getenv("TILES_SOAK_VERBOSE"))
            std::cout << "battle " << b << ": " << plan.song << ", rss " << rss << " KiB, open files " << files
                      << ", passes so far " << passesPlayed << std::endl;
    }

    const double growth = baseRss > 0 && maxRss > 0 ? (static_cast<double>(maxRss) / baseRss - 1.0) * 100.0 : 0.0;
    std::cout << "soak: " << battles << " battles over " << songs.size() << " songs, " << passesPlayed << " passes, "
              << revives << " allowing revives, " << restarts << " restarts after a revive, " << misses << " misses, "
              << wrongTouches << " wrong touches; presses";
    for (const auto& [q, n] : perQuality) std::cout << " " << q << " " << n;
    std::cout << "\nsoak: resident memory after battle " << settled << ": " << baseRss << " KiB, most after it: " << maxRss
              << " KiB (" << (growth >= 0 ? "+" : "") << std::round(growth * 10) / 10 << " %); open files " << baseFiles
              << " then at most " << maxFiles << "; error lines " << errors << "; failed battles " << failures << "\n";
    bool ok = failures == 0 && errors == 0;
    if (battles > settled && growth > 5.0) {
        std::cout << "soak: memory grew more than 5 % after the first pass over the songs\n";
        ok = false;
    }
    if (battles > settled && maxFiles > baseFiles) {
        std::cout << "soak: open files grew after the first pass over the songs\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
