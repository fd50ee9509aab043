#pragma once
// What the song list and the song start ask before loading a packaged resource: are any of the
// package files it needs still on the server, and if so, fetch them.
#include <functional>
#include <string>
#include <vector>

#include "resources/AssetConfig.h"

namespace game {

class ResourceDownloadHelper {
public:
    struct ResourceDownloadData {
        std::string id;
        std::vector<AssetItem> downloadList;
    };

    // True when a package of `name` (or one it depends on) must be downloaded first; `data` then
    // holds the request.
    static bool CheckNeedDownload(const std::string& name, ResourceDownloadData& data);
    static bool CheckNeedDownload(const std::string& name);
    static void StartDownload(const ResourceDownloadData& data, std::function<void(float)> onProcess,
                              std::function<void(const std::string&)> onError, bool smooth);
};

}  // namespace game
