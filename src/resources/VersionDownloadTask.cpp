// VersionContorller::DownloadTask: one file fetched with retries, its progress eased for the bars.
#include <algorithm>
#include <cstdio>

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

}  // namespace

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
    if (!RoutineHost::Start(Run(shared_from_this()))) {
        error = "No engine is running";
        isDone = true;
    }
}

engine::WaitCondition VersionContorller::DownloadTask::Wait() {
    auto self = shared_from_this();
    return engine::WaitUntil([self] { return self->isDone; });
}

engine::Routine VersionContorller::DownloadTask::Run(std::shared_ptr<DownloadTask> self) {
    int counter = 0;
    while (counter < self->repeatCount) {
        engine::Log::Info("Download:" + self->url + "||" + std::to_string(counter));
        if (engine::Device::internetReachability() == engine::NetworkReachability::NotReachable) {
            self->error = "Network is not reachable";
            ++counter;
            co_await engine::WaitForSeconds(1.0f);
            continue;
        }
        auto request = engine::WebRequest::Get(self->url);
        request->timeout = self->timeOut;
        request->Send();
        while (!request->isDone()) {
            float progress = request->downloadProgress();
            if (progress > self->process) {
                self->process = std::min(self->process + self->maxProcessStep, progress);
                engine::Log::Info("Progress:" + FloatText(self->process));
            }
            co_await engine::NextFrame();
        }
        std::string failure = request->error();
        if (request->result() == engine::WebRequest::Result::Success && !ContentMatchesName(self->expectedHash, request->data()))
            failure = "Content hash mismatch: expected " + self->expectedHash + ", got " + Md5Hex(request->data());
        if (request->result() != engine::WebRequest::Result::Success || !failure.empty()) {
            self->error = failure;
            ++counter;
            engine::Log::Info("Retry:" + std::to_string(counter));
            continue;
        }
        if (self->smoothProcess) {
            while (self->process < 1.0f) {
                self->process = std::min(1.0f, self->process + self->maxProcessStep);
                co_await engine::NextFrame();
            }
        }
        self->error.clear();
        self->isDone = true;
        self->process = 1.0f;
        self->text = request->text();
        self->data = request->data();
        engine::Log::Info("DownloadComplete:" + self->url);
        co_return;
    }
    if (self->error.empty()) self->error = "Download not attempted";  // repeatCount below 1
    self->isDone = true;
}

}  // namespace game
