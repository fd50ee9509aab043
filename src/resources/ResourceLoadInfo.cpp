#include "resources/ResourceLoadInfo.h"

#include "engine/core/Log.h"
#include "resources/RoutineHost.h"

namespace game {
namespace {

engine::Routine WaitForRequest(std::shared_ptr<ResourceLoadInfo> info, std::shared_ptr<engine::ResourceRequest> request) {
    // Awaited as a named value: GCC 12 destroys a temporary closure inside a co_await expression twice.
    auto done = engine::WaitUntil([request] { return request->isDone(); });
    co_await done;
    info->CompleteRequest(*request);
}

}  // namespace

bool ResourceLoadInfo::Load(const std::string& path) {
    loadedState = LoadState::Loding;
    auto obj = engine::Resources::Load(path);
    resPath = path;
    assetObj = obj;
    if (!obj) {
        loadedState = LoadState::Error;
        engine::Log::Error("Not Exist Resource File :[" + path + "]");
        return false;
    }
    loadedState = LoadState::Loded;
    return true;
}

bool ResourceLoadInfo::LoadAsync(const std::string& path, OnLoadEndCallback onEnd) {
    loadedState = LoadState::Loding;
    loadAsync = true;
    resPath = path;
    request = engine::Resources::LoadAsync(path);
    if (!request) {
        if (onEnd) onEnd(nullptr);
        loadedState = LoadState::Error;
        engine::Log::Error("Not Exist Resource File :[" + path + "]");
        return false;
    }
    if (onEnd) OnLoadedEnd.push_back(std::move(onEnd));
    auto self = std::static_pointer_cast<ResourceLoadInfo>(shared_from_this());
    // Without an engine there is no later frame: the request is complete already.
    if (!RoutineHost::Start(WaitForRequest(self, request))) CompleteRequest(*request);
    return true;
}

void ResourceLoadInfo::CompleteRequest(const engine::ResourceRequest& done) {
    // A synchronous load may have finished the entry meanwhile; its object stands.
    if (!assetObj) assetObj = done.asset();
    loadedState = assetObj ? LoadState::Loded : LoadState::Error;
    request.reset();
    OnLoadEnd();
}

void ResourceLoadInfo::UnLoad() {
    assetObj.reset();
    request.reset();
}

}  // namespace game
