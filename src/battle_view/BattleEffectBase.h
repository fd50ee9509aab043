#pragma once
// The visual of one tile: it knows which scene objects show that kind of tile, borrows pooled
// decorations while the tile is on screen, and turns judged touches into feedback. The effect manager
// drives every effect by node id (the run controller's id of the same tile).
#include <cstdint>
#include <vector>

#include "battle/BattleCmdArgs.h"
#include "battle/BattleResManager.h"
#include "battle/VexaBattleData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace game {

// What every effect of one battle shares: the canvas size, the visible field length and the two
// decoration pools. The effect manager owns it.
struct BattleEffectContext {
    float width = 720.0f;          // W, canvas units
    float height = 1280.0f;        // H, canvas units
    float displayLength = 4.0f;    // D, beat divisions shown at once
    BattleResManager* bgManager = nullptr;
    BattleResManager* effectManager = nullptr;
    // The skin's tap tiles are light (the colour-blind-safe look): what is written on them is dark.
    bool lightTiles = false;

    // Canvas height of one beat division.
    float Unit() const { return displayLength == 0.0f ? 0.0f : height / displayLength; }
};

class BattleEffectBase {
public:
    BattleEffectBase(int32_t id, VexaPlayNodeData nodeData, engine::GameObject* root, const BattleEffectContext& context);
    virtual ~BattleEffectBase() = default;
    BattleEffectBase(const BattleEffectBase&) = delete;
    BattleEffectBase& operator=(const BattleEffectBase&) = delete;

    // The tile's place in the effect list, kept equal when the run drops the start tile.
    int32_t Id;
    // A copy: the chart may drop its start tile while the effect lives on.
    const VexaPlayNodeData NodeData;
    engine::GameObject* GoRoot() const { return goRoot.get(); }

    virtual void Init() {}
    virtual engine::GameObject* GetMissObject() { return GoRoot(); }
    virtual std::vector<engine::GameObject*> GetMissBlocks(const std::vector<int32_t>& blockIndexs, bool fix) = 0;
    virtual engine::GameObject* GetErrorObject(int32_t touchTrack, float touchBeatDiv) { return GoRoot(); }
    virtual void SetPressDownEffect(const BattleEffectInputData& data) {}
    virtual void SetPressEffect(const BattleEffectInputData& data) {}
    virtual void SetPressUpEffect(const BattleEffectInputData& data) {}
    virtual void OnForceUp() {}
    virtual void OpenStartEffect() {}
    virtual void CloseStartEffect() {}
    virtual void OnDisplay() {}
    virtual void OnDisppear() {}
    virtual void Reset() {}

protected:
    // Positions in normalised field units (times W and H).
    void SetBlockPos(engine::GameObject* block, float normalizeX, float normalizeY) const;
    void SetBlockPosX(engine::GameObject* block, float normalizeX) const;
    void SetBlockPosY(engine::GameObject* block, float normalizeY) const;
    // Puts `child` under `parent` with its own size: local position 0, scale 1, anchored position 0.
    static void SetParentKeepSize(engine::GameObject* child, engine::GameObject* parent);
    // Puts `child` under `parent` stretched over it.
    static void SetParentStretch(engine::GameObject* child, engine::GameObject* parent);
    // A direct or deeper child by name (first found, depth first), or null.
    static engine::GameObject* FindDeep(engine::GameObject* root, const std::string& name);
    int32_t Lane(int32_t block = 0) const;

    engine::Ref<engine::GameObject> goRoot;
    const BattleEffectContext& context;
};

}  // namespace game
