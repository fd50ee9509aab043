#pragma once
// Loads the decoration templates of one kind of tile resource by skin and hands out pooled instances.
// The pool is named after the resource folder; it knows templates by their names, so a template's
// root object is named like its resource ("LongBG" for Battle/NodeBG/Default/LongBG).
#include <string>
#include <vector>

#include "battle/BattleResUtilities.h"
#include "engine/pool/PoolManager.h"

namespace game {

class BattleResManager {
public:
    BattleResManager(std::string rootPath, std::vector<BattleResLoadData> preloadDatas);

    std::string rootPath;
    std::string typePath;
    std::vector<BattleResLoadData> preloadDatas;

    // typePath = skinName + "/", then every preload entry is loaded with its instances made.
    void SetSkin(const std::string& skinName);
    // A pooled instance of the template `name` (loaded on first demand with one instance), or null.
    engine::GameObject* Instantiate(const std::string& name);
    void Recycle(engine::GameObject* instance);

    engine::SpawnPool* pool();

private:
    bool LoadTemplate(const std::string& name, int preloadAmount);
};

}  // namespace game
