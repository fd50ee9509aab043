#pragma once
// A random player over a chart, for battles of `tiles play` played many times over (the replay test,
// the soak): the exact presses of every pass, each press and its release moved together by an offset
// (early and late, clamped to ±120 ms), some tiles left alone (misses), some presses on another lane
// and a few stray presses at random moments. Every draw comes from the caller's generator in a fixed
// order, so a seed gives the same script every time.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "battle/VexaBattleData.h"
#include "game/PlayCommand.h"
#include "game/PlayRun.h"
#include "PlayScript.h"

namespace game::testplayer {

struct RandomPlayer {
    // The spread (standard deviation, ms) of a press's offset from its exact moment.
    double jitterMs = 30;
    // The share of tiles left alone.
    double missShare = 0.02;
    // The share of presses on another lane, and which: 1 the lane beside (to the right, wrapping), 3 any
    // of the other three.
    double wrongLaneShare = 0.01;
    int32_t wrongLanes = 3;
    // Stray presses a pass: from none to this many, as likely each.
    int32_t maxStrays = 2;
};

inline std::vector<PlayScriptEntry> RandomScript(const RandomPlayer& player, const VexaBattleData& chart, double division,
                                                 int32_t sampleRate, int32_t passes, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> jitter(0, player.jitterMs);
    int32_t tiles = 0;
    for (const auto& phase : chart.phases) tiles += static_cast<int32_t>(phase->nodes.size());
    std::vector<int32_t> skip;
    for (int32_t i = 0; i < tiles; ++i)
        if (unit(rng) < player.missShare) skip.push_back(i);

    std::vector<PlayScriptEntry> script;
    std::map<std::pair<int32_t, int32_t>, std::pair<double, int32_t>> open;  // (pass, lane) -> (offset, lane used)
    double lastMs = 0;
    for (const PlayScriptEntry& e : ExactPresses(chart, division, sampleRate, passes, skip)) {
        lastMs = std::max(lastMs, e.ms);
        const auto key = std::make_pair(e.pass, e.lane);
        if (e.down) {
            const double offset = std::clamp(jitter(rng), -120.0, 120.0);
            int32_t lane = e.lane;
            if (unit(rng) < player.wrongLaneShare) {
                const int32_t step = player.wrongLanes > 1 ? static_cast<int32_t>(unit(rng) * player.wrongLanes) : 0;
                lane = (lane + 1 + step) % 4;
            }
            open[key] = {offset, lane};
            script.push_back({e.pass, std::max(0.0, e.ms + offset), lane, true});
        } else if (auto it = open.find(key); it != open.end()) {
            script.push_back({e.pass, std::max(0.0, e.ms + it->second.first), it->second.second, false});
            open.erase(it);
        }
    }
    for (int32_t pass = 1; pass <= passes; ++pass) {
        const int32_t strays = static_cast<int32_t>(unit(rng) * (player.maxStrays + 1));
        for (int32_t i = 0; i < strays; ++i) {
            const double ms = unit(rng) * lastMs;
            const int32_t lane = static_cast<int32_t>(unit(rng) * 4) % 4;
            script.push_back({pass, ms, lane, true});
            script.push_back({pass, ms + 40, lane, false});
        }
    }
    InPlayOrder(script);
    return script;
}

}  // namespace game::testplayer
