#pragma once
#include "app/Singleton.h"
#include "app/Subscribers.h"

namespace game {

// Watches network connectivity and tells subscribers when it changes (polled, about once a second).
class InternetMgr : public Singleton<InternetMgr> {
public:
    Subscribers<bool> funcOnNetworkStateChange;
    bool curState = false;
    float checkSpace = 1;
    float timer = 0;

    void Init(float space);
    static bool IsInternetConnect();
    // Called by the root every frame.
    void Update();
};

}  // namespace game
