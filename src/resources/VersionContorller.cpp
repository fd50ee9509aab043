// VersionContorller: the start-up check and the choice of what to fetch (Repair).
#include "resources/VersionContorller.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "app/NumberFormat.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "resources/FileHashMemo.h"
#include "resources/InstallCheck.h"
#include "resources/PlatformName.h"
#include "resources/RoutineHost.h"

namespace game {
namespace {

struct ReadResult {
    bool ok = false;
    std::string text;
    std::string error;
};

// Shipped data is read from the file system where it lies there; on a phone it can sit inside the
// application package and is then reached by a web request on its address.
engine::Routine ReadShipped(std::string path, std::shared_ptr<ReadResult> out) {
    if (assetfile::ReadAll(path, out->text)) {
        out->ok = true;
        co_return;
    }
    if (!engine::WebRequest::IsHttpUrl(path)) {
        out->error = "Cannot read " + path;
        co_return;
    }
    auto request = engine::WebRequest::Get(path);
    request->timeout = 10;
    request->Send();
    co_await request->Wait();
    if (request->result() == engine::WebRequest::Result::Success) {
        out->ok = true;
        out->text = request->text();
    } else {
        out->error = request->error();
    }
}

std::string VersionFileName(const std::string& root) {
    const std::string& p = PlatformName();
    return root + "/" + p + "/" + p + "_VersionConfig.json";
}

// The shipped set is newer than what the device holds (the game was updated): its files win, and a
// downloaded file at the same place is deleted so the shipped one is read again.
void MergeShipped(std::shared_ptr<AssetConfig>& local, const std::shared_ptr<AssetConfig>& shipped) {
    if (!shipped) return;
    if (!local) {
        local = std::make_shared<AssetConfig>(*shipped);
        return;
    }
    if (!(local->Version < shipped->Version)) return;
    for (const AssetItem& item : shipped->Assets) {
        auto it = std::find_if(local->Assets.begin(), local->Assets.end(),
                               [&](const AssetItem& l) { return l.LocalPath == item.LocalPath; });
        if (it == local->Assets.end()) {
            local->Assets.push_back(item);
            continue;
        }
        std::string path = VersionContorller::LocalFilePath(item.LocalPath);
        if (assetfile::Exists(path)) {
            engine::Log::Info("删除本地与Buildin冲突文件:" + item.LocalPath);
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
        *it = item;
    }
}

}  // namespace

std::string VersionContorller::ServerFileUrl(const std::string& hashName) {
    return serverConfigRootPath + "/" + PlatformName() + "/" + versionStr + "/" + hashName;
}

std::string VersionContorller::LocalFilePath(const std::string& localPath) {
    return localConfigRootPath + "/" + PlatformName() + "/" + localPath;
}

void VersionContorller::Start(const std::string& serverRoot, const std::string& buildInRoot, const std::string& localRoot,
                              OnProgress onProgress, OnError onError) {
    buildInRootPath = buildInRoot;
    localConfigRootPath = localRoot;
    serverConfigRootPath = serverRoot;
    needDownloadList.clear();
    if (localRoot.empty()) {
        // Without a writable folder every local path would start at the file system's root.
        engine::Log::Error("下载失败:No writable folder is set");
        if (onError) onError("No writable folder is set");
        return;
    }
    if (!RoutineHost::Start(CheckRoutine(serverRoot, onProgress, onError)) && onError) onError("No engine is running");
}

engine::Routine VersionContorller::CheckRoutine(std::string serverRoot, OnProgress onProgress, OnError onError) {
    const std::string& platform = PlatformName();
    const std::string serverUrl = VersionFileName(serverRoot);
    engine::Log::Info("server:" + serverUrl);

    // 1. The server's version file. Only an http or https server is asked; an empty address means the
    // game was set up without one.
    std::string serverText;
    std::shared_ptr<AssetConfig> serverConfig;
    if (!engine::WebRequest::IsHttpUrl(serverRoot + "/")) {
        std::string why = serverRoot.empty() ? "No file server address is set" : "Not an http or https address: " + serverRoot;
        engine::Log::Error("下载服务器资源配置失败:" + why);
    } else {
        auto task = DownloadTask::Create(serverUrl);
        task->Start();
        co_await task->Wait();
        if (task->error.empty()) {
            engine::Log::Info("服务器资源配置:" + task->text);
            // A text that is not a usable version file counts as not downloaded, so it never replaces
            // the local one.
            serverConfig = AssetConfig::Parse(task->text, serverUrl);
            if (serverConfig) serverText = task->text;
        } else {
            engine::Log::Error("下载服务器资源配置失败:" + task->error);
        }
    }

    // 2. What the device holds, and what shipped with the game.
    const std::string localPath = VersionFileName(localConfigRootPath);
    std::shared_ptr<AssetConfig> localConfig;
    if (std::string text; assetfile::ReadAll(localPath, text)) localConfig = AssetConfig::Parse(text, localPath);

    auto shipped = std::make_shared<ReadResult>();
    const std::string shippedPath = VersionFileName(buildInRootPath);
    co_await ReadShipped(shippedPath, shipped);
    std::shared_ptr<AssetConfig> shippedConfig;
    if (shipped->ok) shippedConfig = AssetConfig::Parse(shipped->text, shippedPath);
    else engine::Log::Info("加载本地VersionConfig失败:" + shipped->error);
    MergeShipped(localConfig, shippedConfig);

    auto buildIn = std::make_shared<ReadResult>();
    // A named path, not a temporary: GCC 12 destroys temporaries inside a co_await expression twice.
    const std::string buildInPath = buildInRootPath + "/" + platform + "/" + platform + "_BuildIn.json";
    co_await ReadShipped(buildInPath, buildIn);
    buildInFileList = buildIn->ok ? ParseBuildInList(buildIn->text) : std::map<std::string, std::string>{};

    if (!localConfig) engine::Log::Info("加载本地VersionConfig失败:" + localPath);

    // 3. The set to reach: the server's, unless the device already holds a newer one.
    std::shared_ptr<AssetConfig> target = serverConfig ? serverConfig : localConfig;
    if (target && localConfig && target->Version < localConfig->Version) target = localConfig;
    if (target) versionStr = numfmt::Fixed(target->Version, 3);

    // What the downloaded files hash to is worked out on a worker thread (the login window keeps
    // drawing), and only for files whose size or time changed since an earlier start.
    FileHashMemo::Open(localConfigRootPath + "/" + FileHashMemo::FILE_NAME);
    if (target) {
        std::vector<std::string> paths;
        for (const AssetItem& item : target->Assets) {
            std::string path = LocalFilePath(item.LocalPath);
            if (IsMd5Name(item.HashName) && assetfile::Exists(path)) paths.push_back(std::move(path));
        }
        auto hashing = std::make_shared<std::future<void>>(
            std::async(std::launch::async, [paths = std::move(paths)] { FileHashMemo::Refresh(paths); }));
        // Awaited as a named value: GCC 12 destroys a temporary closure inside a co_await expression twice.
        auto hashed = engine::WaitUntil(
            [hashing] { return hashing->wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        co_await hashed;
    }

    std::vector<AssetItem> list = Repair(localConfig, target);
    if (list.empty()) {
        engine::Log::Info("不用更新");
        if (onProgress) onProgress(1, 1);
        co_return;
    }
    const int count = static_cast<int>(list.size());
    if (onProgress) onProgress(0, count);
    if (!serverText.empty()) {
        std::string error;
        if (!assetfile::WriteAtomic(localPath, serverText, error)) engine::Log::Error("存储失败:" + error);
    }

    // 4. The start-up files, in order; the first failure ends the check.
    for (int i = 0; i < count; ++i) {
        const AssetItem& item = list[static_cast<size_t>(i)];
        std::string url = ServerFileUrl(item.HashName);
        auto task = DownloadTask::Create(url);
        task->expectedHash = item.HashName;
        task->savePath = LocalFilePath(item.LocalPath);
        task->Start();
        co_await task->Wait();
        if (!task->error.empty()) {
            engine::Log::Error("下载失败:" + task->error);
            if (onError) onError(task->error);
            co_return;
        }
        FileHashMemo::Remember(task->savePath, task->hash);
        FileHashMemo::Save();
        engine::Log::Info("下载成功：" + url);
        if (onProgress) onProgress(i, count - 1);
    }
}

std::vector<AssetItem> VersionContorller::Repair(const std::shared_ptr<AssetConfig>& local,
                                                 const std::shared_ptr<AssetConfig>& server) {
    std::vector<AssetItem> out;
    auto take = [&](const AssetItem& item) {
        if (item.start) out.push_back(item);
        else needDownloadList.push_back(item);
    };
    // A shipped file that failed the install check is no longer counted as shipped, so it is fetched
    // like any file the device lacks.
    auto ships = [&](const AssetItem& item) {
        auto it = buildInFileList.find(item.HashName);
        return it != buildInFileList.end() && it->second == item.LocalPath && !InstallCheck::IsDamagedLocalPath(item.LocalPath);
    };
    // A file that already holds the bytes its hash names (downloaded on demand in an earlier session,
    // while the local version file still predates it) is never fetched again.
    auto onDisk = [&](const AssetItem& item) {
        if (!FileHashMemo::MatchesName(LocalFilePath(item.LocalPath), item.HashName)) return false;
        engine::Log::Info("文件已存在无需下载:" + item.LocalPath);
        return true;
    };
    if (!server) return out;
    if (!local) {
        for (const AssetItem& item : server->Assets) {
            if (ships(item)) {
                engine::Log::Info("包内存在文件:" + item.LocalPath);
                continue;
            }
            if (onDisk(item)) continue;
            take(item);
        }
        return out;
    }
    if (local->Platfrom != server->Platfrom) return out;
    for (const AssetItem& item : server->Assets) {
        bool known = std::any_of(local->Assets.begin(), local->Assets.end(), [&](const AssetItem& l) {
            return l.HashName == item.HashName && l.LocalPath == item.LocalPath;
        });
        if (!known) {
            if (onDisk(item)) continue;
            take(item);
            engine::Log::Info("配置不存在需要下载:" + item.LocalPath);
            continue;
        }
        if (ships(item)) {
            engine::Log::Info("包内存在文件:" + item.LocalPath);
            continue;
        }
        std::string path = LocalFilePath(item.LocalPath);
        if (!assetfile::Exists(path)) {
            engine::Log::Info("文件不存在需要下载:" + item.LocalPath);
            take(item);
            continue;
        }
        // A file whose content no longer matches its hash name (a download of a changed file at the
        // same path that failed after the version file was replaced, or a damaged disk) is fetched
        // again instead of being trusted for ever.
        if (IsMd5Name(item.HashName) && !FileHashMemo::MatchesName(path, item.HashName)) {
            engine::Log::Warning("文件校验失败需要下载:" + item.LocalPath);
            take(item);
        }
    }
    return out;
}

}  // namespace game
