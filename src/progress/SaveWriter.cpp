/*
 * Takes saves from a single waiting slot to the write function, on the worker thread or, without
 * one, on the caller's. Attempt gives up m_ while it writes, so new saves can be handed over
 * meanwhile, and puts a failed job back unless a newer one has arrived. busy_ marks the running
 * write and keeps DueLocked from starting a second. wake_ rouses the worker; idle_ rouses those
 * waiting for a write to end.
 */
#include "progress/SaveWriter.h"

#include <algorithm>

namespace game {

SaveWriter::SaveWriter(WriteFn write, std::function<Clock::time_point()> now)
    : write_(std::move(write)), now_(std::move(now)) {}

// The loop looks for due work before it looks at stop_, so a fresh save is still written, while
// one in its retry pause is dropped.
SaveWriter::~SaveWriter() {
    {
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SaveWriter::StartThread() {
    std::lock_guard<std::mutex> lk(m_);
    if (worker_.joinable() || stop_) return;
    worker_ = std::thread([this] { Loop(); });
}

SaveWriter::Clock::duration SaveWriter::RetryPause(int failures) {
    if (failures <= 0) return Clock::duration::zero();
    // The third failure gives 2 doublings, 250 * 4 = 1000 ms; from the fifth on the cap gives 250
    // * 16 = 4000 ms.
    const int doublings = std::min(failures - 1, 4);
    return std::chrono::milliseconds(250) * (1 << doublings);
}

bool SaveWriter::DueLocked(Clock::time_point now) const {
    if (!pending_ || busy_) return false;
    // Finish lifts the pause for one attempt; after that finalTried_ puts the normal rule back.
    if (finishing_ && !finalTried_) return true;
    return failures_ == 0 || now >= retryAt_;
}

std::uint64_t SaveWriter::Submit(std::string text, std::uint64_t tag) {
    Job job;
    job.text = std::move(text);
    job.tag = tag;
    return SubmitJob(std::move(job));
}

std::uint64_t SaveWriter::SubmitMade(std::function<std::string()> make, std::uint64_t tag) {
    Job job;
    job.make = std::move(make);
    job.tag = tag;
    return SubmitJob(std::move(job));
}

std::uint64_t SaveWriter::SubmitJob(Job job) {
    // A newer save holds everything the waiting one held; the one it replaces is freed outside the lock.
    std::optional<Job> replaced;
    std::unique_lock<std::mutex> lk(m_);
    const std::uint64_t number = nextNumber_++;
    job.number = number;
    replaced.swap(pending_);
    pending_ = std::move(job);
    if (worker_.joinable()) {
        lk.unlock();
        wake_.notify_one();
        replaced.reset();
    } else if (DueLocked(now_())) {
        Job now = std::move(*pending_);
        pending_.reset();
        Attempt(lk, std::move(now));
    }
    // The number only says the save was taken; LastWritten tells whether it got to the disk.
    return number;
}

void SaveWriter::Pump() {
    std::unique_lock<std::mutex> lk(m_);
    if (worker_.joinable() || !DueLocked(now_())) return;
    Job job = std::move(*pending_);
    pending_.reset();
    Attempt(lk, std::move(job));
}

bool SaveWriter::WriteNow(std::string text, std::uint64_t tag) {
    std::unique_lock<std::mutex> lk(m_);
    // Without this wait an older write could end after this one and leave the older save on the
    // disk.
    idle_.wait(lk, [&] { return !busy_; });
    pending_.reset();
    Job job;
    job.text = std::move(text);
    job.number = nextNumber_++;
    job.tag = tag;
    const std::uint64_t number = job.number;
    Attempt(lk, std::move(job));
    return lastWritten_ >= number;
}

void SaveWriter::Attempt(std::unique_lock<std::mutex>& lk, Job job) {
    busy_ = true;
    // Noted before the write: one already running when Finish is called does not use up the last
    // try.
    const bool final = finishing_;
    lk.unlock();
    bool ok = false;
    try {
        if (job.make) {
            job.text = job.make();
            // Cleared only after it succeeds; if make throws, the retry calls it again.
            job.make = nullptr;
        }
        // Taken with m_ released, so Submit need not wait while the files are in use.
        std::lock_guard<std::mutex> files(fileLock_);
        ok = write_(job);
    } catch (...) {
        ok = false;  // the write function reports its own failures; nothing may escape the thread
    }
    lk.lock();
    busy_ = false;
    if (final) finalTried_ = true;
    if (ok) {
        lastWritten_ = std::max(lastWritten_, job.number);
        failures_ = 0;
    } else {
        ++failures_;
        retryAt_ = now_() + RetryPause(failures_);
        // A newer save in the slot wins, but it too waits for retryAt_, since failures_ is no
        // longer 0.
        if (!pending_) pending_ = std::move(job);  // keep it until a write succeeds
    }
    idle_.notify_all();
}

void SaveWriter::Loop() {
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
        if (DueLocked(now_())) {
            Job job = std::move(*pending_);
            pending_.reset();
            Attempt(lk, std::move(job));
            continue;
        }
        if (stop_) return;
        // Finishing and nothing more to try: the worker's job is done.
        if (finishing_ && (!pending_ || finalTried_)) {
            idle_.notify_all();
            // Sleeps until Finish or the destructor sets stop_.
            wake_.wait(lk);
            continue;
        }
        // A new save can end this wait early; the loop then checks again and goes back to sleep if
        // the pause still runs.
        if (pending_ && failures_ > 0) wake_.wait_until(lk, retryAt_);
        else wake_.wait(lk);
    }
}

bool SaveWriter::Finish() {
    std::unique_lock<std::mutex> lk(m_);
    finishing_ = true;
    finalTried_ = false;
    if (worker_.joinable()) {
        lk.unlock();
        wake_.notify_all();
        lk.lock();
        // Ends when the slot is empty or the last try has failed, so a full disk cannot hold up
        // quitting for ever.
        idle_.wait(lk, [&] { return !busy_ && (!pending_ || finalTried_); });
        stop_ = true;
        lk.unlock();
        wake_.notify_all();
        worker_.join();
        lk.lock();
    } else if (DueLocked(now_())) {
        Job job = std::move(*pending_);
        pending_.reset();
        Attempt(lk, std::move(job));
    }
    // A failed last try has put its job back, so an empty slot means success.
    return !pending_;
}

void SaveWriter::Discard() {
    std::unique_lock<std::mutex> lk(m_);
    pending_.reset();
    failures_ = 0;
    idle_.wait(lk, [&] { return !busy_; });
    // Cleared a second time because a write that failed during the wait has put its job back.
    pending_.reset();
}

void SaveWriter::WaitIdle() {
    std::unique_lock<std::mutex> lk(m_);
    if (!worker_.joinable()) return;
    // busy_ alone is not enough: a save just handed over is due before the worker has picked it
    // up.
    idle_.wait(lk, [&] { return !busy_ && !DueLocked(now_()); });
}

bool SaveWriter::Pending() const {
    std::lock_guard<std::mutex> lk(m_);
    // The job being written has left the slot, so busy_ has to count as well.
    return pending_.has_value() || busy_;
}

std::uint64_t SaveWriter::LastWritten() const {
    std::lock_guard<std::mutex> lk(m_);
    return lastWritten_;
}

int SaveWriter::Failures() const {
    std::lock_guard<std::mutex> lk(m_);
    return failures_;
}

}  // namespace game
