/*
 * Turns a skin name into a path prefix, loads the templates under it and serves their instances
 * from one spawn pool. SetSkin comes before Instantiate, because a load on demand builds its path
 * from the typePath set there. A failed load is logged and ends in a null instance.
 */
#include "battle/BattleResManager.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "resources/ResourceMgr.h"

namespace game {

BattleResManager::BattleResManager(std::string root, std::vector<BattleResLoadData> datas)
    : rootPath(std::move(root)), preloadDatas(std::move(datas)) {
    engine::PoolManager::Create(rootPath);
}

engine::SpawnPool* BattleResManager::pool() {
    // A pool goes with the scene its group lived in; a manager of a later battle makes it anew.
    engine::SpawnPool* p = engine::PoolManager::Get(rootPath);
    return p ? p : engine::PoolManager::Create(rootPath);
}

void BattleResManager::SetSkin(const std::string& skinName) {
    typePath = skinName + "/";
    for (const auto& data : preloadDatas) LoadTemplate(data.name, data.preloadNum);
}

bool BattleResManager::LoadTemplate(const std::string& name, int preloadAmount) {
    // Both prefixes bring their own trailing slash: "Battle/NodeBG/" + "Default/" + "LongBG" gives
    // Battle/NodeBG/Default/LongBG.
    const std::string path = rootPath + typePath + name;
    ResourceMgr* set = ResourceMgr::singleton();
    auto asset = set ? set->AddResource(path) : nullptr;
    auto templ = asset ? asset->As<engine::Template>() : nullptr;
    if (!templ) {
        engine::Log::Error("预加载失败:" + path);
        return false;
    }
    pool()->CreatePrefabPool(templ, preloadAmount);
    return true;
}

engine::GameObject* BattleResManager::Instantiate(const std::string& name) {
    // A pooled name skips the load; otherwise one instance is prepared and spawned at once.
    if (pool()->HasPrefab(name) || LoadTemplate(name, 1)) return pool()->Spawn(name);
    return nullptr;
}

void BattleResManager::Recycle(engine::GameObject* instance) {
    if (instance) pool()->Despawn(instance);
}

}  // namespace game
