// VersionContorller's on-demand downloads: requests queue up and are served one at a time, in order.
#include <algorithm>

#include "engine/core/Log.h"
#include "resources/FileHashMemo.h"
#include "resources/RoutineHost.h"
#include "resources/VersionContorller.h"

namespace game {

// Spreads one item's fraction over the whole request: item 1 of 4 at 0.5 reports (1 + 0.5) / 4 =
// 0.375. QueueRoutine calls it only from inside its loop over downloadList, so the divisor is at
// least 1.
void VersionContorller::DownloadData::Process(int index, float fraction) const {
    if (!onProcess) return;
    onProcess((static_cast<float>(index) + fraction) / static_cast<float>(downloadList.size()));
}

void VersionContorller::DownloadData::OnError(const std::string& error) const {
    if (onError) onError(error);
}

// Returns copies, so the result stays valid when QueueRoutine later erases entries from
// needDownloadList. A path with no pending item adds nothing.
std::vector<AssetItem> VersionContorller::GetDownloadList(const std::vector<std::string>& localPaths) {
    std::vector<AssetItem> out;
    for (const std::string& path : localPaths)
        for (const AssetItem& item : needDownloadList)
            if (item.LocalPath == path) out.push_back(item);
    return out;
}

void VersionContorller::Download(const std::string& id, const std::vector<AssetItem>& items,
                                 std::function<void(float)> onProcess, std::function<void(const std::string&)> onError,
                                 bool smooth) {
    auto data = std::make_shared<DownloadData>();
    data->id = id;
    data->downloadList = items;
    data->onProcess = std::move(onProcess);
    data->onError = std::move(onError);
    data->smoothProcess = smooth;
    // Taken before the insert, because a non-empty list means a QueueRoutine is already serving
    // it. Served requests stay in the list until the whole queue is done.
    bool wasEmpty = curDownloadList.empty();
    if (wasEmpty || !IsSongRequest(*data)) {
        curDownloadList.push_back(data);
    } else {
        // Behind the request being served and the songs already waiting, ahead of everything else.
        size_t at = curDownloadIndex < 0 ? 0 : static_cast<size_t>(curDownloadIndex) + 1;
        while (at < curDownloadList.size() && IsSongRequest(*curDownloadList[at])) ++at;
        // With an icon served at index 1 of [A, icon, song, preview], the search starts at 2,
        // steps over the waiting song and inserts at 3.
        curDownloadList.insert(curDownloadList.begin() + static_cast<std::ptrdiff_t>(at), data);
        // An icon or preview in flight (perhaps from a stalled server) must not hold the song back.
        const bool servingOther = curDownloadIndex >= 0 && static_cast<size_t>(curDownloadIndex) < curDownloadList.size() &&
                                  !IsSongRequest(*curDownloadList[static_cast<size_t>(curDownloadIndex)]);
        if (servingOther) {
            if (auto task = currentTask_.lock(); task && !task->isDone) {
                // Set before the abort so that QueueRoutine takes the task's end as giving way,
                // not as a failure to report to the icon's onError.
                yieldToSong_ = true;
                task->Abort();
            }
        }
    }
    // The running routine reads the list's size again on each pass and so reaches the new request;
    // a second routine would share its index.
    if (!wasEmpty) return;
    if (!RoutineHost::Start(QueueRoutine(queueGeneration_))) {
        // Emptied so that the next Download sees an idle queue and tries to start a routine again;
        // `data` keeps the request alive for the error call.
        curDownloadList.clear();
        data->OnError("No engine is running");
    }
}

// Serves requests from curDownloadIndex onwards, one task at a time. `generation` is the value at
// the start; once ResetForTests has raised the counter, the list and index no longer belong to
// this routine and it ends.
engine::Routine VersionContorller::QueueRoutine(int generation) {
    if (curDownloadIndex < 0) curDownloadIndex = 0;
    while (generation == queueGeneration_ && curDownloadIndex < static_cast<int>(curDownloadList.size())) {
        // Held by value: callbacks may queue further requests while this one is served.
        std::shared_ptr<DownloadData> data = curDownloadList[static_cast<size_t>(curDownloadIndex)];
        bool yielded = false;
        for (size_t n = 0; n < data->downloadList.size(); ++n) {
            const int i = static_cast<int>(n);
            const AssetItem item = data->downloadList[n];
            // needDownloadList is the record of what is still lacking. It also lets a request that
            // gave way resume: on its second turn the items already fetched are skipped here.
            auto pending = std::find(needDownloadList.begin(), needDownloadList.end(), item);
            if (pending == needDownloadList.end()) {
                data->Process(i, 1.0f);  // an earlier request fetched it
                continue;
            }
            std::string url = ServerFileUrl(item.HashName);
            std::string path = LocalFilePath(item.LocalPath);
            auto task = DownloadTask::Create(url, DOWNLOAD_ERROR_REPEAT, 10, data->smoothProcess);
            task->expectedHash = item.HashName;
            task->savePath = path;
            currentTask_ = task;
            task->Start();
            while (!task->isDone) {
                // Stays 0.01 behind the task, so an item reports full only after it is stored and
                // struck off: 1.0 shows as 0.99, and 0.005 is held at 0.
                data->Process(i, std::max(0.0f, task->process - 0.01f));
                co_await engine::NextFrame();
            }
            currentTask_.reset();
            if (generation != queueGeneration_) co_return;
            // Tested before the error, since the aborted task carries an error text that this
            // request's owner must not receive.
            if (yieldToSong_) {
                // Served again after the songs now ahead of it; what it fetched already stays fetched.
                yieldToSong_ = false;
                yielded = true;
                break;
            }
            if (!task->error.empty()) {
                engine::Log::Error("下载失败:" + task->error);
                data->OnError(task->error);
                // Gives up the rest of this request only. Its unfetched items stay in
                // needDownloadList for a later request, and the queue moves on.
                break;
            }
            engine::Log::Info("下载成功：" + url);
            FileHashMemo::Remember(path, task->hash);
            FileHashMemo::Save();
            engine::Log::Info("存储成功：" + path);
            // Searched again because the list may have changed during the frames spent waiting,
            // which would leave the earlier iterator invalid.
            pending = std::find(needDownloadList.begin(), needDownloadList.end(), item);
            if (pending != needDownloadList.end()) needDownloadList.erase(pending);
            data->Process(i, 1.0f);
        }
        if (yielded) {
            auto self = curDownloadList.begin() + curDownloadIndex;
            curDownloadList.erase(self);
            size_t at = static_cast<size_t>(curDownloadIndex);
            while (at < curDownloadList.size() && IsSongRequest(*curDownloadList[at])) ++at;
            // With index 0, [icon, song1, song2, preview] becomes [song1, song2, icon, preview].
            // The index is not advanced, so song1 is served next.
            curDownloadList.insert(curDownloadList.begin() + static_cast<std::ptrdiff_t>(at), data);
            continue;  // the song now stands at curDownloadIndex
        }
        ++curDownloadIndex;
        co_await engine::NextFrame();
    }
    if (generation != queueGeneration_) co_return;
    curDownloadIndex = -1;
    // Nothing suspends between the loop's last test and this point, so no request can slip in and
    // be cleared unserved.
    curDownloadList.clear();
}

// Only a prefix counts: an id with "Music/" further along is not a song request.
bool VersionContorller::IsSongRequest(const DownloadData& data) { return data.id.rfind("Music/", 0) == 0; }

void VersionContorller::ResetForTests() {
    ++queueGeneration_;
    FileHashMemo::Reset();
    versionStr = "1.0";
    buildInRootPath.clear();
    localConfigRootPath.clear();
    serverConfigRootPath.clear();
    needDownloadList.clear();
    curDownloadList.clear();
    curDownloadIndex = -1;
    buildInFileList.clear();
    currentTask_.reset();
    yieldToSong_ = false;
}

}  // namespace game
