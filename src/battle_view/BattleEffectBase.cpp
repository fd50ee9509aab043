/*
 * Gives the tile visuals their common tools: placing blocks in field units, hanging objects under
 * a parent, finding named children and reading a block's lane. The placing and parenting helpers
 * return quietly on null objects, so callers can pass on a failed lookup unchecked.
 */
#include "battle_view/BattleEffectBase.h"

#include "engine/core/Transform.h"

namespace game {

// The context is kept by reference, so it must outlive the visual.
BattleEffectBase::BattleEffectBase(int32_t id, VexaPlayNodeData data, engine::GameObject* root,
                                   const BattleEffectContext& ctx)
    : Id(id), NodeData(std::move(data)), goRoot(root), context(ctx) {}

// On a 720 by 1280 canvas, (0.25, 0.5) lands at (180, 640).
void BattleEffectBase::SetBlockPos(engine::GameObject* block, float normalizeX, float normalizeY) const {
    if (!block || !block->rectTransform()) return;
    block->rectTransform()->anchoredPosition = {normalizeX * context.width, normalizeY * context.height};
}

void BattleEffectBase::SetBlockPosX(engine::GameObject* block, float normalizeX) const {
    if (!block || !block->rectTransform()) return;
    block->rectTransform()->anchoredPosition.x = normalizeX * context.width;
}

void BattleEffectBase::SetBlockPosY(engine::GameObject* block, float normalizeY) const {
    if (!block || !block->rectTransform()) return;
    block->rectTransform()->anchoredPosition.y = normalizeY * context.height;
}

void BattleEffectBase::SetParentKeepSize(engine::GameObject* child, engine::GameObject* parent) {
    if (!child || !parent) return;
    engine::Transform& t = child->transform();
    t.SetParent(&parent->transform(), false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    if (engine::RectTransform* rt = child->rectTransform()) rt->anchoredPosition = {0, 0};
}

void BattleEffectBase::SetParentStretch(engine::GameObject* child, engine::GameObject* parent) {
    if (!child || !parent) return;
    engine::Transform& t = child->transform();
    t.SetParent(&parent->transform(), false);
    if (engine::RectTransform* rt = child->rectTransform()) {
        // Anchors on opposite corners with no size difference tie the child's rectangle to its
        // parent's.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        rt->anchoredPosition = {0, 0};
    } else {
        t.SetLocalPosition({0, 0, 0});
    }
    t.SetLocalScale({1, 1, 1});
}

// A match deep inside the first child wins over a direct child that comes later. The root's own
// name is not tested.
engine::GameObject* BattleEffectBase::FindDeep(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->children()) {
        if (child->name == name) return child.get();
        if (engine::GameObject* found = FindDeep(child.get(), name)) return found;
    }
    return nullptr;
}

int32_t BattleEffectBase::Lane(int32_t block) const {
    // An index out of range gives 0, which is also a real lane, so a caller that must tell them
    // apart has to check the index itself.
    if (block < 0 || block >= static_cast<int32_t>(NodeData.blocks.size())) return 0;
    return NodeData.blocks[static_cast<size_t>(block)].trackId;
}

}  // namespace game
