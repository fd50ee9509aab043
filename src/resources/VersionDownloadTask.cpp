// VersionContorller::DownloadTask: one file fetched with retries, its progress eased for the bars.
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/system/Device.h"
#include "resources/RoutineHost.h"
#include "resources/VersionContorller.h"

namespace game {
namespace {

// Seven significant digits, as the phone build wrote a float into a log line ("0.06", not
// "0.060000002").
std::string FloatText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.7g", static_cast<double>(value));
    return buffer;
}

// The lower-case MD5 of `hex` matches an MD5 name in either letter case; other names check nothing.
bool HashMatchesName(const std::string& name, const std::string& hex) {
    // A file under a plain name is accepted whatever its content, as there is no hash to compare.
    if (name.empty() || !IsMd5Name(name)) return true;
    std::string lower = name;
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == hex;
}

// A body on its way to disk: written to a part file and hashed as it arrives.
class FileSink {
public:
    // Truncating drops what an earlier attempt may have left, so file and digest both start from
    // zero bytes. Folder errors are not reported here; they show up as a failed open, which the
    // caller sees through ok().
    explicit FileSink(std::string path) : path_(std::move(path)), md5_(EVP_MD_CTX_new()) {
        std::error_code ec;
        std::filesystem::path p(path_);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        out_.open(path_, std::ios::binary | std::ios::trunc);
        if (md5_) EVP_DigestInit_ex(md5_, EVP_md5(), nullptr);
    }
    // A stream still open means neither Finish nor Discard has run, so the part file is incomplete
    // and is deleted. After Finish the file is left alone, and the caller must move or discard it.
    ~FileSink() {
        if (out_.is_open()) Discard();
        EVP_MD_CTX_free(md5_);
    }
    // A copy would free the same digest context twice.
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool ok() const { return out_.good() && md5_; }
    bool Write(const char* bytes, size_t size) {
        out_.write(bytes, static_cast<std::streamsize>(size));
        EVP_DigestUpdate(md5_, bytes, size);
        return out_.good();
    }
    // Closes the file; false when it could not be written whole.
    bool Finish(std::string& hex) {
        // Flushed before the test, so that a failure to write buffered bytes is noticed too.
        out_.flush();
        const bool good = out_.good();
        out_.close();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(md5_, digest, &len);
        static const char* digits = "0123456789abcdef";
        hex.clear();
        // Two digits a byte, high half first: 0xA7 gives "a7", and the 16 bytes of an MD5 give 32
        // digits.
        for (unsigned int i = 0; i < len; ++i) {
            hex += digits[digest[i] >> 4];
            hex += digits[digest[i] & 15];
        }
        return good;
    }
    // Closes first because some platforms refuse to delete an open file. It may also be called
    // after Finish, or when the file is already gone.
    void Discard() {
        if (out_.is_open()) out_.close();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    // Call it only after Finish has closed the file. A failed rename removes the part file as
    // well, so nothing is left over.
    static bool MoveInto(const std::string& from, const std::string& to) {
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (ec) std::filesystem::remove(from, ec);
        return !ec;
    }

private:
    std::string path_;
    std::ofstream out_;
    EVP_MD_CTX* md5_;
};

}  // namespace

// Tasks must be owned by a shared_ptr, as they are here, because Start and Wait call
// shared_from_this. `repeatCount` is the total number of attempts: 3 means three tries, not one
// and three more.
std::shared_ptr<VersionContorller::DownloadTask> VersionContorller::DownloadTask::Create(std::string url,
                                                                                         int repeatCount, int timeOut,
                                                                                         bool smoothProcess) {
    auto task = std::make_shared<DownloadTask>();
    task->url = std::move(url);
    task->repeatCount = repeatCount;
    task->timeOut = timeOut;
    task->smoothProcess = smoothProcess;
    return task;
}

void VersionContorller::DownloadTask::Start() {
    if (isStart) return;
    isStart = true;
    // The routine holds its own reference, so the task lives to its end even if the caller drops
    // it.
    if (!RoutineHost::Start(Run(shared_from_this()))) {
        error = "No engine is running";
        // Without this, a routine waiting on the task would never resume.
        isDone = true;
    }
}

engine::WaitCondition VersionContorller::DownloadTask::Wait() {
    auto self = shared_from_this();
    return engine::WaitUntil([self] { return self->isDone; });
}

void VersionContorller::DownloadTask::Abort() {
    if (isDone) return;
    // Set even when no request is in flight, for instance during the pause after a missing
    // network; Run then stops at its next loop test. The task is not done on return: Run sets
    // isDone later.
    aborted_ = true;
    if (request_) request_->Abort();
}

// Each pass of the loop is one attempt. Success leaves through the co_return inside; giving up, by
// break or by running out of attempts, falls through to the lines after the loop, which settle the
// error.
engine::Routine VersionContorller::DownloadTask::Run(std::shared_ptr<DownloadTask> self) {
    int counter = 0;
    while (counter < self->repeatCount && !self->aborted_) {
        engine::Log::Info("Download:" + self->url + "||" + std::to_string(counter));
        if (engine::Device::internetReachability() == engine::NetworkReachability::NotReachable) {
            self->error = "Network is not reachable";
            // A missing network uses up an attempt, so with three attempts the task fails after
            // about three seconds offline.
            ++counter;
            co_await engine::WaitForSeconds(1.0f);
            continue;
        }
        auto request = engine::WebRequest::Get(self->url);
        // A transfer that keeps arriving may take as long as it needs; one that goes silent fails.
        request->stallTimeout = self->timeOut;
        // A file download goes straight to disk, hashed on the way, so memory stays small whatever
        // the size.
        std::shared_ptr<FileSink> sink;
        if (!self->savePath.empty()) {
            sink = std::make_shared<FileSink>(self->savePath + ".part");
            if (!sink->ok()) {
                self->error = "Cannot write " + self->savePath + ".part";
                // A part file that cannot be opened ends the task without another attempt.
                break;
            }
            // The callback shares ownership of the sink, so it cannot outlive the object it writes
            // to.
            request->onData = [sink](const char* bytes, size_t size) { return sink->Write(bytes, size); };
        }
        self->request_ = request;
        request->Send();
        while (!request->isDone()) {
            float progress = request->downloadProgress();
            // The shown progress rises by at most maxProcessStep a frame: at 0.10 with 0.50
            // received it goes to 0.12. It never falls, so a retry starting from zero leaves it
            // standing until the new transfer passes it.
            if (progress > self->process) {
                self->process = std::min(self->process + self->maxProcessStep, progress);
                engine::Log::Info("Progress:" + FloatText(self->process));
            }
            co_await engine::NextFrame();
        }
        self->request_.reset();
        std::string failure = request->error();
        std::string hash;
        if (request->result() == engine::WebRequest::Result::Success) {
            if (sink) {
                // Finish comes first: it produces the hash for the next check and closes the file
                // for the move. Each later step runs only while `failure` is empty, so the first
                // cause is the one reported.
                if (!sink->Finish(hash)) failure = "Cannot write " + self->savePath + ".part";
            } else {
                hash = Md5Hex(request->data());
            }
            if (failure.empty() && !HashMatchesName(self->expectedHash, hash))
                failure = "Content hash mismatch: expected " + self->expectedHash + ", got " + hash;
            if (failure.empty() && sink && !FileSink::MoveInto(self->savePath + ".part", self->savePath))
                failure = "Cannot move " + self->savePath + ".part into place";
        }
        if (request->result() != engine::WebRequest::Result::Success || !failure.empty()) {
            if (sink) sink->Discard();
            self->error = failure;
            // An aborted task leaves before the counter, so it is not tried again.
            if (self->aborted_) break;
            ++counter;
            engine::Log::Info("Retry:" + std::to_string(counter));
            continue;
        }
        if (self->smoothProcess) {
            // The file is already in place here, and only the bar catches up: from 0.4 in steps of
            // 0.02 it takes about 30 frames before waiters see the task as done.
            while (self->process < 1.0f) {
                self->process = std::min(1.0f, self->process + self->maxProcessStep);
                co_await engine::NextFrame();
            }
        }
        // Clears the text a failed earlier attempt may have left, since an empty error is what
        // marks success. Nothing suspends from here to co_return, so a waiter sees all the result
        // fields filled in together.
        self->error.clear();
        self->isDone = true;
        self->process = 1.0f;
        self->hash = hash;
        self->text = request->text();
        self->data = request->data();
        engine::Log::Info("DownloadComplete:" + self->url);
        co_return;
    }
    // Replaces whatever text the interrupted request gave, so an abort reads the same at whichever
    // point it ended the attempts.
    if (self->aborted_) self->error = "Download aborted";
    if (self->error.empty()) self->error = "Download not attempted";  // repeatCount below 1
    self->isDone = true;
}

}  // namespace game
