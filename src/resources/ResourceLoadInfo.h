#pragma once
// A cache entry over the engine's built-in resources.
#include <memory>

#include "engine/assets/Resources.h"
#include "resources/BaseLoadInfo.h"

namespace game {

class ResourceLoadInfo : public BaseLoadInfo {
public:
    std::shared_ptr<engine::ResourceRequest> request;

    bool Load(const std::string& path) override;
    bool LoadAsync(const std::string& path, OnLoadEndCallback onEnd) override;
    void UnLoad() override;

    // The end of an asynchronous load, run by its routine once the engine's request is done.
    void CompleteRequest(const engine::ResourceRequest& done);
};

}  // namespace game
