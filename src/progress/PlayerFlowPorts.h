#pragma once
// What the move from the menu into a song needs from parts of the game that are not progress: the
// windows shown on the way (loading bar, download progress, warning) and the song download check.
// The windows and the download service implement these; tests use doubles.
#include <functional>
#include <memory>
#include <string>

namespace game {

// A song's packages read ahead off the frame loop while the loading window shows.
class ISongPreload {
public:
    enum class State { Reading, Ready, Failed };
    virtual ~ISongPreload() = default;
    // Asked on the frame loop: Ready once the packages are read and handed to the loader, Failed
    // (with the reader's log line written) when one cannot be used.
    virtual State Poll() = 0;
    // Blocks until the reading is over (for runs whose frames must not depend on how long it took).
    virtual void Wait() = 0;
};

class IPlayerFlowUI {
public:
    virtual ~IPlayerFlowUI() = default;
    // "ResLoadingUI": the song's download, with its progress from 0 to 1.
    virtual void OpenResLoading() = 0;
    virtual void ShowResLoadingProgress(float progress) = 0;
    // Closes "ResLoadingUI" (a failed download: nothing may stay drawn over the warning).
    virtual void CloseResLoading() = 0;
    // "BattleLoading": fills its bar for its set duration, then runs `entryStep` once.
    virtual void OpenBattleLoading(std::function<void()> entryStep) = 0;
    // The same window waiting, once its bar is full, for the song's packages read ahead: `entryStep`
    // when they are ready, `onFailed` (after the window closed) when they cannot be used. Without such
    // a window the reading is waited for here.
    virtual void OpenBattleLoadingAfter(std::shared_ptr<ISongPreload> preload, std::function<void()> entryStep,
                                        std::function<void()> onFailed) {
        if (preload) preload->Wait();
        if (preload && preload->Poll() == ISongPreload::State::Failed) {
            if (onFailed) onFailed();
            return;
        }
        OpenBattleLoading(std::move(entryStep));
    }
    // "WarningUI" with a text; `onClose` runs when the player closes it.
    virtual void OpenWarning(const std::string& text, std::function<void()> onClose) = 0;
    // A warning that outlives scene loads until the player closes it (nothing to do but read it).
    virtual void OpenLastingWarning(const std::string& text) { OpenWarning(text, nullptr); }
};

class ISongDownloadCheck {
public:
    virtual ~ISongDownloadCheck() = default;
    // True when the resource at `resPath` (a song's template) has to be downloaded before it loads.
    virtual bool NeedDownload(const std::string& resPath) = 0;
    // Reports progress from 0 to 1 (1 or more: done) or an error text.
    virtual void Download(const std::string& resPath, std::function<void(float)> onProgress,
                          std::function<void(const std::string&)> onError) = 0;
    // What to tell the player when the installed files of `resPath` are damaged; empty when they
    // are sound.
    virtual std::string DamageMessage(const std::string& resPath) { return {}; }
    // Starts reading the packages of `resPath` that are not open yet off the frame loop; null when
    // there is nothing to read.
    virtual std::shared_ptr<ISongPreload> Preload(const std::string& resPath) { return nullptr; }
};

}  // namespace game
