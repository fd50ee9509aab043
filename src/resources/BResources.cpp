/*
 * Creates the package loader behind the facade's shared `resLoader`, and answers dependency
 * queries with an empty list while there is none.
 */
#include "resources/BResources.h"

#include "resources/AssetBundleMgr.h"

namespace game {

void BResources::Load(const std::string& root, std::function<void()> onLoaded) {
    if (root.empty()) return;
    resLoader = std::make_shared<AssetBundleMgr>(root, std::move(onLoaded));
}

std::vector<std::string> BResources::GetDependentBundlesLocalPath(const std::string& name) {
    if (!resLoader) return {};
    return resLoader->GetDependentBundlesLocalPath(name);
}

}  // namespace game
