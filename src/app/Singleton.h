#pragma once
// The three singleton shapes the game uses:
//  - Singleton<T>: long-lived services the root constructs and records in SingletonMgr. Nothing is
//    created on access; `singleton` is null until the service is constructed.
//  - InnerSingleton<T>: plain objects created on first access (see InnerSingleton.h).
//  - InnerMonoSingleton<T>: scene components found or created on first access (InnerMonoSingleton.h).
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace game {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void ClearSingleton() = 0;
};

template <class T>
class Singleton : public ISingleton {
public:
    // Static accessor; only reads the stored reference.
    static T* singleton() { return static_cast<T*>(s_singleton); }

    void ClearSingleton() override { s_singleton = nullptr; }

protected:
    Singleton() {
        if (s_singleton != nullptr) {
            engine::Log::Error(engine::ShortTypeName<T>() + " repeat s_singleton error!");
        }
        // Kept as the base: the derived object is not built yet, so it is cast only when read.
        s_singleton = this;
    }
    ~Singleton() override {
        // A destroyed service must not stay reachable through the static reference.
        if (s_singleton == this) s_singleton = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline Singleton* s_singleton = nullptr;
};

}  // namespace game
