#pragma once
// The resource update check: at start-up it compares the file server's version file with the one in
// writable storage and the one shipped with the game, fetches the package files marked for start-up
// that the device lacks, and remembers the others so a song's packages can be fetched when it is first
// played. Everything runs in routines on the main thread (RoutineHost), over engine::WebRequest.
//
// Server layout: <server>/<P>/<P>_VersionConfig.json and <server>/<P>/<version>/<HashName>, with P the
// platform name and the version written with three decimals. Package files land in
// <writable>/<P>/<LocalPath>, written beside their place and renamed in only once complete and, for
// hash-named files, once their MD5 matches the name, so a broken download never replaces a good file.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "resources/AssetConfig.h"

namespace engine {
class WebRequest;
}

namespace game {

class VersionContorller {
public:
    static constexpr int DOWNLOAD_ERROR_REPEAT = 3;

    // One file download with retries, run as a routine once started.
    class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
    public:
        static std::shared_ptr<DownloadTask> Create(std::string url, int repeatCount = DOWNLOAD_ERROR_REPEAT,
                                                    int timeOut = 10, bool smoothProcess = false);

        std::string url;
        int repeatCount = DOWNLOAD_ERROR_REPEAT;
        // Seconds without a byte arriving after which an attempt fails; a transfer that keeps
        // arriving may take as long as it needs.
        int timeOut = 10;
        float maxProcessStep = 0.02f;
        // When not empty and an MD5 name, a body whose MD5 differs is a failed attempt.
        std::string expectedHash;
        // When set, the body is written to savePath + ".part" as it arrives and hashed on the way;
        // a complete body whose hash is right is then renamed to savePath (folders made as needed),
        // and `data` and `text` stay empty. A failed attempt leaves no file behind.
        std::string savePath;
        std::string hash;  // MD5 of the saved body, once done with savePath

        bool isDone = false;
        float process = 0;
        std::string error;  // empty when the download succeeded
        std::string text;
        std::string data;
        bool smoothProcess = false;
        bool isStart = false;

        // Starts the routine once; later calls do nothing.
        void Start();
        // Stops the task: its request ends and it is done with the error "Download aborted".
        void Abort();
        // Resumes an awaiting routine once the task is done.
        engine::WaitCondition Wait();

    private:
        static engine::Routine Run(std::shared_ptr<DownloadTask> self);
        std::shared_ptr<engine::WebRequest> request_;
        bool aborted_ = false;
    };

    // One on-demand request.
    struct DownloadData {
        std::string id;
        std::vector<AssetItem> downloadList;
        std::function<void(float)> onProcess;
        std::function<void(const std::string&)> onError;
        bool smoothProcess = false;

        // onProcess((index + fraction) / number of items).
        void Process(int index, float fraction) const;
        void OnError(const std::string& error) const;
    };

    using OnProgress = std::function<void(int done, int total)>;
    using OnError = std::function<void(const std::string&)>;

    static inline std::string versionStr = "1.0";
    static inline std::string buildInRootPath;
    static inline std::string localConfigRootPath;
    static inline std::string serverConfigRootPath;
    static inline std::vector<AssetItem> needDownloadList;
    static inline std::vector<std::shared_ptr<DownloadData>> curDownloadList;
    static inline int curDownloadIndex = -1;
    static inline std::map<std::string, std::string> buildInFileList;

    // The start-up check (see the class comment). onProgress gets (1, 1) when nothing is fetched,
    // otherwise (0, N) and then (index, N - 1) after each file; onError gets the text of a failed file.
    static void Start(const std::string& serverRoot, const std::string& buildInRoot, const std::string& localRoot,
                      OnProgress onProgress, OnError onError);
    // The start-up list for `server` against `local`; items not for start-up go to needDownloadList.
    static std::vector<AssetItem> Repair(const std::shared_ptr<AssetConfig>& local,
                                         const std::shared_ptr<AssetConfig>& server);
    // Queues an on-demand request; requests are served one at a time in order, except that a song's
    // request goes before every waiting icon or preview and a non-song request being served gives
    // way to it (it is served again right after).
    static void Download(const std::string& id, const std::vector<AssetItem>& items,
                         std::function<void(float)> onProcess, std::function<void(const std::string&)> onError,
                         bool smooth);
    // The items of needDownloadList whose LocalPath is one of `localPaths`, in the order of the paths.
    static std::vector<AssetItem> GetDownloadList(const std::vector<std::string>& localPaths);

    // <server>/<P>/<versionStr>/<hashName> and <writable>/<P>/<localPath>.
    static std::string ServerFileUrl(const std::string& hashName);
    static std::string LocalFilePath(const std::string& localPath);
    // Forgets every request and setting (tests; a run keeps them to the end).
    static void ResetForTests();

private:
    static engine::Routine CheckRoutine(std::string serverRoot, OnProgress onProgress, OnError onError);
    static engine::Routine QueueRoutine(int generation);
    // A song's packages ("Music/..." requests) are what a player waits for at the press.
    static bool IsSongRequest(const DownloadData& data);
    static inline int queueGeneration_ = 0;
    // The task of the request being served, and whether a song asked it to give way.
    static inline std::weak_ptr<DownloadTask> currentTask_;
    static inline bool yieldToSong_ = false;
};

}  // namespace game
