#pragma once
// The facade for packaged resources: opened once at start-up, then loads assets by logical name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/IResMgr.h"

namespace game {

class BResources {
public:
    static inline std::shared_ptr<IResMgr> resLoader;

    // Opens the package loader on the writable folder `root`; an empty root does nothing (and
    // `onLoaded` never runs).
    static void Load(const std::string& root, std::function<void()> onLoaded);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        if (name.empty() || !resLoader) return nullptr;
        return resLoader->Load<T>(name);
    }
    static std::shared_ptr<engine::Asset> LoadObject(const std::string& name) {
        if (name.empty() || !resLoader) return nullptr;
        return resLoader->LoadObject(name);
    }
    static std::vector<std::string> GetDependentBundlesLocalPath(const std::string& name);
    // Drops the loader (tests; a run keeps it to the end).
    static void Reset() { resLoader.reset(); }
};

}  // namespace game
