/*
 * Turns a resource name into the list of package files still to be fetched, and passes that list
 * on to the version controller. A caller first asks CheckNeedDownload and, when it returns true,
 * gives the filled request to StartDownload.
 */
#include "resources/ResourceDownloadHelper.h"

#include "resources/BResources.h"
#include "resources/VersionContorller.h"

namespace game {

bool ResourceDownloadHelper::CheckNeedDownload(const std::string& name, ResourceDownloadData& data) {
    std::vector<std::string> paths = BResources::GetDependentBundlesLocalPath(name);
    // With no package paths there is nothing to fetch; on either false return `data` is left
    // untouched.
    if (paths.empty()) return false;
    std::vector<AssetItem> list = VersionContorller::GetDownloadList(paths);
    if (list.empty()) return false;
    data.id = name;
    data.downloadList = std::move(list);
    return true;
}

bool ResourceDownloadHelper::CheckNeedDownload(const std::string& name) {
    ResourceDownloadData data;
    return CheckNeedDownload(name, data);
}

void ResourceDownloadHelper::StartDownload(const ResourceDownloadData& data, std::function<void(float)> onProcess,
                                           std::function<void(const std::string&)> onError, bool smooth) {
    VersionContorller::Download(data.id, data.downloadList, std::move(onProcess), std::move(onError), smooth);
}

}  // namespace game
