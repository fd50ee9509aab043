/*
 * Polls reachability on a frame-time timer and notifies subscribers only when it differs from the
 * state Init stored.
 */
#include "app/InternetMgr.h"

#include "engine/core/Time.h"
#include "engine/system/Device.h"

namespace game {

void InternetMgr::Init(float space) {
    checkSpace = space;
    curState = IsInternetConnect();
}

bool InternetMgr::IsInternetConnect() {
    return engine::Device::internetReachability() != engine::NetworkReachability::NotReachable;
}

void InternetMgr::Update() {
    timer += engine::Time::deltaTime();
    if (timer < checkSpace) return;
    // Keeps the remainder, so after a long frame the following frames poll until it is used up.
    timer -= checkSpace;
    bool state = IsInternetConnect();
    if (state != curState) funcOnNetworkStateChange.Invoke(state);
    curState = state;
}

}  // namespace game
