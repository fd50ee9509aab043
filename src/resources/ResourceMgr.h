#pragma once
// The application-wide resource set: windows, the menu, battle effects and sounds take their
// resources and instances from it. It is cleared whenever the game returns to the main scene.
#include "app/Singleton.h"
#include "resources/ResourceSet.h"

namespace game {

class ResourceMgr : public ResourceSet, public Singleton<ResourceMgr> {
public:
    ResourceMgr() : ResourceSet("ResourceMgr") {}
    // Unregisters the service and gives back everything it holds.
    void ClearSingleton() override {
        Singleton<ResourceMgr>::ClearSingleton();
        ClearAllInstanceAndResource();
    }
};

}  // namespace game
