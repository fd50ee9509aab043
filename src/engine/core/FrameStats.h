#pragma once
// How the frames of a run went: the time between consecutive presents (what the player sees), the
// main thread's work inside each frame, and the longest frame with what was on screen at the time.
// Printed at exit by `--stats` and drawn by the SDL backend's frame-time overlay.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class FrameStats {
public:
    // Room for a few minutes of frames, so recording does not allocate in the first frames.
    FrameStats() {
        intervals_.reserve(8192);
        work_.reserve(8192);
    }
    // One frame: its work in seconds, whether it presented and when (seconds on the backend's clock),
    // and what the game was doing (the active scene).
    void Record(double workSeconds, bool presented, double presentTime, const std::string& during);
    void SetBudget(double seconds) { budget_ = seconds; }

    int frames() const { return frames_; }
    // Intervals between consecutive presents, in seconds, in order.
    const std::vector<float>& intervals() const { return intervals_; }
    // A frame is over budget when it came more than 5 % later than its slot (17.5 ms at 60 fps).
    double overBudgetShare() const;
    // The q-quantile (0..1) of the intervals or of the work, in milliseconds (0 without samples).
    double IntervalMs(double q) const { return QuantileMs(intervals_, q); }
    double WorkMs(double q) const { return QuantileMs(work_, q); }
    // One JSON line: frames, p50Ms, p99Ms, maxMs, overBudgetShare, workP50Ms, workP99Ms, longest.
    std::string Json() const;

private:
    static double QuantileMs(const std::vector<float>& samples, double q);

    double budget_ = 1.0 / 60.0;
    int frames_ = 0;
    bool lastPresented_ = false;
    double lastPresent_ = 0;
    std::vector<float> intervals_, work_;
    double longest_ = 0;
    std::string longestDuring_;
};

}  // namespace engine
