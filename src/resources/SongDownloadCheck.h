#pragma once
// The song start's download check (PlayerDataMgr's port) answered by the resource update service.
// Progress only knows this interface, so it never depends on the resources library.
#include <functional>
#include <string>

#include "progress/PlayerFlowPorts.h"

namespace game {

class SongDownloadCheck : public ISongDownloadCheck {
public:
    bool NeedDownload(const std::string& resPath) override;
    // Fetches what `resPath` still lacks, with smooth progress for the loading window; reports 1 at
    // once when nothing is missing any more.
    void Download(const std::string& resPath, std::function<void(float)> onProgress,
                  std::function<void(const std::string&)> onError) override;
    // The install check's verdict on the packages of `resPath`.
    std::string DamageMessage(const std::string& resPath) override;
    // The package loader's read-ahead of the song's packages.
    std::shared_ptr<ISongPreload> Preload(const std::string& resPath) override;
};

}  // namespace game
