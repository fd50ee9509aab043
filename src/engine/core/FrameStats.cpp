/*
 * Gathers one sample of work time for each recorded frame and, when two frames in a row have
 * presented, the interval between them, so the two lists can differ in length. Summaries are
 * worked out from the stored samples on each call and nothing is cached. The longest interval is
 * tracked separately while recording, because the lists do not keep what was on screen.
 */
#include "engine/core/FrameStats.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

void FrameStats::Record(double workSeconds, bool presented, double presentTime, const std::string& during) {
    ++frames_;
    work_.push_back(static_cast<float>(workSeconds));
    // A frame that changed nothing on screen presents nothing; the wait after it is no frame time.
    if (presented && lastPresented_) {
        double interval = presentTime - lastPresent_;
        intervals_.push_back(static_cast<float>(interval));
        if (interval > longest_) {
            longest_ = interval;
            longestDuring_ = during;
        }
    }
    // Updated on every frame, so the first present after a quiet one only sets a new starting
    // time.
    lastPresented_ = presented;
    if (presented) lastPresent_ = presentTime;
}

double FrameStats::overBudgetShare() const {
    if (intervals_.empty()) return 0;
    const double limit = budget_ * 1.05;
    auto over = std::count_if(intervals_.begin(), intervals_.end(), [&](float v) { return v > limit; });
    return static_cast<double>(over) / static_cast<double>(intervals_.size());
}

double FrameStats::QuantileMs(const std::vector<float>& samples, double q) {
    if (samples.empty()) return 0;
    // Works on a copy because nth_element reorders its input, and intervals() hands out the
    // samples in recorded order.
    std::vector<float> sorted = samples;
    // The nearest-rank quantile: p99 of 100 samples is the 99th smallest.
    size_t rank = static_cast<size_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size())));
    // Five samples at q = 0.5 give ceil(2.5) = 3, so index 2; q = 0 gives rank 0 and takes the
    // smallest.
    size_t at = rank == 0 ? 0 : rank - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
    return static_cast<double>(sorted[at]) * 1000.0;
}

std::string FrameStats::Json() const {
    auto ms = [](double v) { return std::round(v * 100.0) / 100.0; };
    nlohmann::ordered_json j;
    j["frames"] = frames_;
    j["p50Ms"] = ms(IntervalMs(0.5));
    j["p99Ms"] = ms(IntervalMs(0.99));
    j["maxMs"] = ms(IntervalMs(1.0));
    j["overBudgetShare"] = std::round(overBudgetShare() * 10000.0) / 10000.0;
    j["workP50Ms"] = ms(WorkMs(0.5));
    j["workP99Ms"] = ms(WorkMs(0.99));
    j["longest"] = {{"ms", ms(longest_ * 1000.0)}, {"during", longestDuring_}};
    return j.dump();
}

}  // namespace engine
