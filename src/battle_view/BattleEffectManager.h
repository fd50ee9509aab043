#pragma once
// Draws the tiles. When the battle initialises it builds one node object per chart tile on the battle
// canvas ("CanvasBattle") and an effect beside it that knows how to show that kind of tile; the
// battle's commands and controller then drive the effects by node id (the run controller's id of the
// same tile). It also blinks missed tiles and the error marker in a wrongly touched lane.
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleResManager.h"
#include "battle/IBattleCollaborators.h"
#include "battle_view/BattleEffectBase.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

class ActiveLoopTween;
class ResourceSet;

class BattleEffectManager : public IBattleEffectManager {
public:
    // displayLength: the beat divisions the field shows at once (the battle controller's, already
    // scaled to the screen). The tile decorations are loaded for `skinName`.
    explicit BattleEffectManager(float displayLength, const std::string& skinName = "Default");
    ~BattleEffectManager() override;

    void Init(const VexaBattleData& data) override;
    void Reset(bool removeFirst) override;
    void SetNodeDisplay(int32_t id) override;
    void SetNodeDisappear(int32_t id) override;
    void SetMove(const std::vector<BattleNodeMoveData>& moveNodeDatas) override;
    void SetPressDownEffect(int32_t id, const BattleEffectInputData& data) override;
    void SetPressEffect(int32_t id, const BattleEffectInputData& data) override;
    void SetPressUpEffect(int32_t id, const BattleEffectInputData& data) override;
    void SetForceUpEffect(int32_t id) override;
    void OpenStartEffect(int32_t id) override;
    void CloseStartEffect(int32_t id) override;
    void SetMissEffect(int32_t id, const std::vector<int32_t>& blockIndexs) override;
    void OpenMissEffect(float blingInterval) override;
    void CloseMissEffect() override;
    void SetErrorEffectTrans(int32_t id, int32_t touchTrack, float touchBeatDiv) override;
    void OpenErrorEffect(float blingInterval) override;
    void CloseErrorEffect() override;

    // --- read access for tests and tools ---
    int32_t EffectCount() const { return static_cast<int32_t>(nodeEffectList.size()); }
    BattleEffectBase* GetEffect(int32_t id) const;
    engine::Transform* NodeParent() const { return nodeParent.get(); }
    const std::vector<engine::Ref<ActiveLoopTween>>& MissEffects() const { return missEffects; }
    ActiveLoopTween* ErrorEffect() const { return errorEffect.get(); }
    engine::GameObject* ErrorObject() const { return errorObject.get(); }
    const BattleEffectContext& Context() const { return context; }
    BattleResManager& NodeBGManager() { return *nodeBGManager; }
    BattleResManager& NodeEffectManager() { return *nodeEffectManager; }

private:
    std::unique_ptr<BattleEffectBase> MakeEffect(int32_t id, const VexaPlayNodeData& node, engine::GameObject* root);
    engine::GameObject* Instantiate(const std::string& path, engine::GameObject* parent);
    engine::GameObject* CanvasObject() const;
    void SetHeight(engine::GameObject* obj, float beatDivLength) const;

    std::unique_ptr<BattleResManager> nodeBGManager;
    std::unique_ptr<BattleResManager> nodeEffectManager;
    BattleEffectContext context;
    std::vector<std::unique_ptr<BattleEffectBase>> nodeEffectList;
    engine::Ref<engine::Transform> nodeParent;
    std::vector<engine::Ref<ActiveLoopTween>> missEffects;
    engine::Ref<ActiveLoopTween> errorEffect;
    engine::Ref<engine::GameObject> errorObject;
    std::string errorMarkerPath = "Battle/Other/Error";
};

}  // namespace game
