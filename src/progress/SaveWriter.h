#pragma once
// Writes complete saves handed over by the game, on a worker thread once it is started (before that,
// at once on the caller's thread). The game hands over a copy of what to save (the text, or what makes
// it) and never waits for the disk. Only the newest save matters, so a save that is still waiting is replaced by a newer one. A
// save that fails is kept and tried again after a pause that grows with each failure (up to a few
// seconds); quitting tries a waiting save once more and waits for it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace game {

class SaveWriter {
public:
    using Clock = std::chrono::steady_clock;
    struct Job {
        std::string text;
        // When set, makes `text` on the writer's side (once; a retry writes the same bytes).
        std::function<std::string()> make;
        std::uint64_t number = 0;  // the order of hand-over, from 1
        std::uint64_t tag = 0;     // the caller's own mark, handed back to the write
    };
    // Performs one attempt; true when the save is safely on the disk.
    using WriteFn = std::function<bool(const Job&)>;

    explicit SaveWriter(WriteFn write, std::function<Clock::time_point()> now = Clock::now);
    // Stops the worker; a save still waiting is not tried again (Finish does that).
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // From now on saves are written by the worker thread.
    void StartThread();
    bool Threaded() const { return worker_.joinable(); }

    // Hands over a complete save and returns its number. Without the worker it is written now unless an
    // earlier failure's pause is still running.
    std::uint64_t Submit(std::string text, std::uint64_t tag = 0);
    // The same with the text made by `make` when the save is written (off the caller's thread).
    std::uint64_t SubmitMade(std::function<std::string()> make, std::uint64_t tag = 0);
    // Without the worker: tries a failed save again once its pause is over. Called every frame.
    void Pump();
    // Writes `text` now on the caller's thread, after a write in progress, replacing any waiting save;
    // a failure keeps it waiting for the retries. Returns whether it was written.
    bool WriteNow(std::string text, std::uint64_t tag = 0);
    // Quitting: a waiting save is tried once more at once (even during its pause), then the worker stops.
    // True when every save handed over is on the disk.
    bool Finish();
    // Drops a waiting save and waits for a write in progress (before the files are removed).
    void Discard();
    // Waits until no write runs and nothing is due now (a failed save may wait for its pause).
    void WaitIdle();

    // A save handed over but not yet written.
    bool Pending() const;
    // The number of the newest save known to be on the disk (0: none yet).
    std::uint64_t LastWritten() const;
    int Failures() const;
    // The pause after `failures` failures in a row: 250 ms, doubled each time, at most 4 s.
    static Clock::duration RetryPause(int failures);

    // Held by every write; whoever touches the save files from another path takes it too.
    std::mutex& FileLock() { return fileLock_; }

private:
    void Loop();
    // Runs the write for `job` (m_ not held) and books the outcome (m_ held again).
    void Attempt(std::unique_lock<std::mutex>& lk, Job job);
    bool DueLocked(Clock::time_point now) const;
    std::uint64_t SubmitJob(Job job);

    WriteFn write_;
    std::function<Clock::time_point()> now_;
    mutable std::mutex m_;
    std::condition_variable wake_, idle_;
    std::mutex fileLock_;
    std::optional<Job> pending_;
    std::uint64_t nextNumber_ = 1;
    std::uint64_t lastWritten_ = 0;
    int failures_ = 0;
    Clock::time_point retryAt_{};
    bool busy_ = false;
    bool finishing_ = false;
    bool finalTried_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace game
