#pragma once
// What the move from the menu into a song needs from parts of the game that are not progress: the
// windows shown on the way (loading bar, download progress, warning) and the song download check.
// The windows and the download service implement these; tests use doubles.
#include <functional>
#include <string>

namespace game {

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
};

}  // namespace game
