/*
 * Forwards a song's resource path to the download helper, the install check and the package
 * loader, and keeps no state between calls. Download looks up what is missing afresh instead of
 * relying on an earlier NeedDownload answer.
 */
#include "resources/SongDownloadCheck.h"

#include "resources/BResources.h"
#include "resources/InstallCheck.h"
#include "resources/ResourceDownloadHelper.h"

namespace game {

bool SongDownloadCheck::NeedDownload(const std::string& resPath) { return ResourceDownloadHelper::CheckNeedDownload(resPath); }

void SongDownloadCheck::Download(const std::string& resPath, std::function<void(float)> onProgress,
                                 std::function<void(const std::string&)> onError) {
    ResourceDownloadHelper::ResourceDownloadData data;
    if (!ResourceDownloadHelper::CheckNeedDownload(resPath, data)) {
        if (onProgress) onProgress(1.0f);
        return;
    }
    ResourceDownloadHelper::StartDownload(data, std::move(onProgress), std::move(onError), true);
}

std::string SongDownloadCheck::DamageMessage(const std::string& resPath) {
    if (!InstallCheck::IsResourceDamaged(resPath)) return {};
    const std::string prefix = "Music/Music_";
    // The message shows the path without its music prefix: "Music/Music_Abc" gives "Abc", while a
    // path without that prefix is passed whole.
    return InstallCheck::DamageMessage(resPath.rfind(prefix, 0) == 0 ? resPath.substr(prefix.size()) : resPath);
}

std::shared_ptr<ISongPreload> SongDownloadCheck::Preload(const std::string& resPath) {
    // Null while no package loader is set.
    return BResources::resLoader ? BResources::resLoader->Prefetch(resPath) : nullptr;
}

}  // namespace game
