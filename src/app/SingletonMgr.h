#pragma once
#include <stack>

#include "app/Singleton.h"

namespace game {

// The registry of long-lived services, in the order the root constructed them.
class SingletonMgr : public Singleton<SingletonMgr> {
public:
    void AddSingleton(ISingleton* s) { singletons.push(s); }

    // Clears the services in the reverse order of their registration.
    void ClearAddReleases() {
        while (!singletons.empty()) {
            ISingleton* s = singletons.top();
            singletons.pop();
            if (s) s->ClearSingleton();
        }
    }

    std::stack<ISingleton*> singletons;
};

}  // namespace game
