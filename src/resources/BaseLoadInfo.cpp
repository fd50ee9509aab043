#include "resources/BaseLoadInfo.h"

namespace game {

bool BaseLoadInfo::WaitLoadAsync(OnLoadEndCallback onEnd) {
    if (!onEnd) return true;
    if (loadedState == LoadState::Loding) OnLoadedEnd.push_back(std::move(onEnd));
    else onEnd(shared_from_this());
    return true;
}

bool BaseLoadInfo::OnLoadEnd() {
    if (!OnLoadedEnd.empty()) {
        // Subscribers may subscribe again or release the entry: call a detached list.
        auto callbacks = std::move(OnLoadedEnd);
        OnLoadedEnd.clear();
        auto self = shared_from_this();
        for (auto& cb : callbacks)
            if (cb) cb(self);
    }
    return true;
}

}  // namespace game
