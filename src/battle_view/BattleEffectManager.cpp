/*
 * Builds an object and a visual for each drawable chart tile, then passes the battle's calls to
 * the visual whose place in the list is the given id. Init walks the chart in order and leaves a
 * null slot for a tile it cannot show, so places keep in step with the chart; calls for such a
 * slot, or for an id out of range, do nothing. Missed blocks and wrong touches blink through
 * components on the battle canvas, in three steps: set the targets, open, close. The visuals share
 * one context and two decoration pools, which the manager owns.
 */
#include "battle_view/BattleEffectManager.h"

#include <stdexcept>

#include "battle/BattleResUtilities.h"
#include "battle/DisplayTranslateCalc.h"
#include "battle_view/BattleAccompanyEffect.h"
#include "battle_view/BattleDoubleEffect.h"
#include "battle_view/BattleLongEffect.h"
#include "battle_view/BattleSingleEffect.h"
#include "engine/core/FindObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "resources/ResourceMgr.h"
#include "ui/anim/ActiveLoopTween.h"
#include "ui/windows/ColourLook.h"

namespace game {
namespace {

const std::string NODE_FOLDER = "Battle/Node/";

}  // namespace

BattleEffectManager::BattleEffectManager(float displayLength, const std::string& skinName) {
    const BattleNodeBgResData& bgRes = BattleResUtilities::bgResData;
    const BattleNodeEffectResData& fxRes = BattleResUtilities::effectResData;
    nodeBGManager = std::make_unique<BattleResManager>(bgRes.folder, bgRes.resList);
    nodeEffectManager = std::make_unique<BattleResManager>(fxRes.folder, fxRes.resList);
    // The colour-blind-safe look hatches the wrong-touch lane, so it does not rest on red alone.
    if (skinName == colour_look::SAFE_SKIN) {
        errorMarkerPath = "Battle/Other/ErrorSafe";
        context.lightTiles = true;
    }
    nodeBGManager->SetSkin(skinName);
    nodeEffectManager->SetSkin(skinName);
    // The canvas size is read once, so it must be known before the manager is built; tile heights,
    // moves and block positions all go by this copy.
    const DisplayTranslateCalc& display = DisplayTranslateCalc::Instance();
    context.width = display.canvasWidth;
    context.height = display.canvasHeight;
    context.displayLength = displayLength;
    context.bgManager = nodeBGManager.get();
    context.effectManager = nodeEffectManager.get();
}

// Members are destroyed in reverse order of declaration, so the visuals go before the context and
// the pools they refer to. Keep nodeEffectList declared after those.
BattleEffectManager::~BattleEffectManager() = default;

// Null until Init has found the canvas, and again if that canvas is destroyed.
engine::GameObject* BattleEffectManager::CanvasObject() const {
    engine::Transform* parent = nodeParent.get();
    return parent ? parent->gameObject() : nullptr;
}

// A null resource manager and a failed load end the same way: an error in the log and a null
// result, which callers have to check.
engine::GameObject* BattleEffectManager::Instantiate(const std::string& path, engine::GameObject* parent) {
    ResourceMgr* set = ResourceMgr::singleton();
    engine::GameObject* made = set ? set->AddGameInstanceAsSubObject(path, parent) : nullptr;
    if (!made) engine::Log::Error("BattleEffectManager: cannot make " + path);
    return made;
}

// With 4 beat divisions on show and a height of 1280, a length of 2 becomes 640. A display length
// of 0 gives height 0 in place of a division by zero.
void BattleEffectManager::SetHeight(engine::GameObject* obj, float beatDivLength) const {
    if (engine::RectTransform* rt = obj ? obj->rectTransform() : nullptr) {
        rt->sizeDelta.y = context.displayLength == 0.0f ? 0.0f : beatDivLength / context.displayLength * context.height;
    }
}

void BattleEffectManager::Init(const VexaBattleData& data) {
    engine::GameObject* canvas = engine::FindGameObject("CanvasBattle");
    if (!canvas) engine::Log::Error("BattleEffectManager: no CanvasBattle in the scene");
    nodeParent = canvas ? &canvas->transform() : nullptr;
    nodeEffectList.clear();
    for (size_t i = 0; i < data.phases.size(); ++i) {
        const VexaScorePhaseData& phase = *data.phases[i];
        for (size_t j = 0; j < phase.nodes.size(); ++j) {
            const VexaPlayNodeData& node = *phase.nodes[j];
            // Ids run on across phases and do not restart in each. Both paths below push exactly
            // one entry, which keeps the id equal to the place in the list.
            const int32_t id = static_cast<int32_t>(nodeEffectList.size());
            const std::string typeName = PlayNodeTypeName(node.type);
            // Kinds without a tile template (Crazy, Slope, ...) get an empty slot, quietly.
            const bool drawn = node.type == PlayNodeType::Start || node.type == PlayNodeType::Single ||
                               node.type == PlayNodeType::Double || node.type == PlayNodeType::Long ||
                               node.type == PlayNodeType::Accompany;
            // A tile with no blocks is left out too, so MakeEffect can read blocks[0] unchecked.
            engine::GameObject* root = !drawn || node.blocks.empty() ? nullptr : Instantiate(NODE_FOLDER + typeName, canvas);
            if (!root) {
                nodeEffectList.push_back(nullptr);
                continue;
            }
            SetHeight(root, node.End() - node.Start());
            // One full canvas height up is where SetMove would put a tile with y equal to 1; the
            // tile waits there until its first move.
            if (engine::RectTransform* rt = root->rectTransform()) rt->anchoredPosition = {0.0f, context.height};
            root->name = typeName + "_" + std::to_string(i) + "_" + std::to_string(j);
            nodeEffectList.push_back(MakeEffect(id, node, root));
        }
    }
}

std::unique_ptr<BattleEffectBase> BattleEffectManager::MakeEffect(int32_t id, const VexaPlayNodeData& node,
                                                                  engine::GameObject* root) {
    std::unique_ptr<BattleEffectBase> effect;
    auto makeChild = [&](const std::string& templ, const std::string& name, float length) {
        engine::GameObject* child = Instantiate(NODE_FOLDER + templ, root);
        if (!child) return;
        SetHeight(child, length);
        if (engine::RectTransform* rt = child->rectTransform()) rt->anchoredPosition = {0.0f, 0.0f};
        child->name = name;
        child->SetActive(true);
    };
    switch (node.type) {
        case PlayNodeType::Start: effect = std::make_unique<BattleStartEffect>(id, node, root, context); break;
        case PlayNodeType::Single: effect = std::make_unique<BattleSingleEffect>(id, node, root, context); break;
        case PlayNodeType::Double:
            // The children must exist before Init runs below, because BattleDoubleEffect looks up
            // Block0, Block1 and so on there.
            for (size_t k = 0; k < node.blocks.size(); ++k) makeChild("Single", "Block" + std::to_string(k), node.blocks[k].length);
            effect = std::make_unique<BattleDoubleEffect>(id, node, root, context);
            break;
        case PlayNodeType::Long: effect = std::make_unique<BattleLongEffect>(id, node, root, context); break;
        case PlayNodeType::Accompany:
            // Block 0 is built from the long template whatever its length, while the others are
            // long only above one beat division. Lengths of 3, 1 and 1.5 give a long Main, a
            // single Add1 and a long Add2.
            makeChild("Long", "Main", node.blocks[0].length);
            for (size_t k = 1; k < node.blocks.size(); ++k)
                makeChild(node.blocks[k].length > 1.0f ? "Long" : "Single", "Add" + std::to_string(k), node.blocks[k].length);
            effect = std::make_unique<BattleAccompanyEffect>(id, node, root, context);
            break;
        default: return nullptr;
    }
    // A separate step after construction, since a virtual call made from the base constructor
    // would not reach the derived class.
    effect->Init();
    return effect;
}

// Null means either an id out of range or a tile without a visual; callers treat both as nothing
// to do.
BattleEffectBase* BattleEffectManager::GetEffect(int32_t id) const {
    if (id < 0 || id >= EffectCount()) return nullptr;
    return nodeEffectList[static_cast<size_t>(id)].get();
}

void BattleEffectManager::Reset(bool removeFirst) {
    if (removeFirst && !nodeEffectList.empty()) {
        // The start tile is pressed once per battle; its object goes with it.
        if (BattleEffectBase* first = nodeEffectList.front().get()) {
            // Runs while the tile's object still exists, so the visual can clear up what it shows
            // before the object goes.
            first->OnDisppear();
            if (engine::GameObject* root = first->GoRoot()) {
                ResourceMgr* set = ResourceMgr::singleton();
                // The object is destroyed directly when there is no resource manager or it does
                // not delete the instance.
                if (!set || !set->DeleteInstance(root)) engine::Object::Destroy(root);
            }
        }
        // The slot goes even when it is null. Later tiles move down one place, id 5 becoming 4, so
        // an id remembered from before this call names a different tile.
        nodeEffectList.erase(nodeEffectList.begin());
        // Ids are places in the list, as the run controller's tile ids are.
        for (size_t i = 0; i < nodeEffectList.size(); ++i)
            if (nodeEffectList[i]) nodeEffectList[i]->Id = static_cast<int32_t>(i);
    }
    for (auto& effect : nodeEffectList)
        if (effect) effect->Reset();
}

void BattleEffectManager::SetNodeDisplay(int32_t id) {
    if (BattleEffectBase* e = GetEffect(id)) e->OnDisplay();
}

void BattleEffectManager::SetNodeDisappear(int32_t id) {
    if (BattleEffectBase* e = GetEffect(id)) e->OnDisppear();
}

void BattleEffectManager::SetMove(const std::vector<BattleNodeMoveData>& moveNodeDatas) {
    for (const BattleNodeMoveData& move : moveNodeDatas) {
        BattleEffectBase* e = GetEffect(move.id);
        engine::GameObject* root = e ? e->GoRoot() : nullptr;
        // Only y changes, so x stays as Init set it. The move is in canvas heights: 0.25 on a
        // height of 1280 gives 320.
        if (engine::RectTransform* rt = root ? root->rectTransform() : nullptr) rt->anchoredPosition.y = context.height * move.y;
    }
}

void BattleEffectManager::SetPressDownEffect(int32_t id, const BattleEffectInputData& data) {
    if (BattleEffectBase* e = GetEffect(id)) e->SetPressDownEffect(data);
}

void BattleEffectManager::SetPressEffect(int32_t id, const BattleEffectInputData& data) {
    if (BattleEffectBase* e = GetEffect(id)) e->SetPressEffect(data);
}

void BattleEffectManager::SetPressUpEffect(int32_t id, const BattleEffectInputData& data) {
    if (BattleEffectBase* e = GetEffect(id)) e->SetPressUpEffect(data);
}

void BattleEffectManager::SetForceUpEffect(int32_t id) {
    if (BattleEffectBase* e = GetEffect(id)) e->OnForceUp();
}

void BattleEffectManager::OpenStartEffect(int32_t id) {
    if (BattleEffectBase* e = GetEffect(id)) e->OpenStartEffect();
}

void BattleEffectManager::CloseStartEffect(int32_t id) {
    if (BattleEffectBase* e = GetEffect(id)) e->CloseStartEffect();
}

void BattleEffectManager::SetMissEffect(int32_t id, const std::vector<int32_t>& blockIndexs) {
    BattleEffectBase* e = GetEffect(id);
    if (!e) return;
    const std::vector<engine::GameObject*> blocks = e->GetMissBlocks(blockIndexs, false);
    engine::GameObject* canvas = CanvasObject();
    for (size_t n = 0; n < blocks.size(); ++n) {
        // Blinks are reused from one miss to the next, and the list grows only when a miss has
        // more blocks than any before. A reference whose component was destroyed reads as null,
        // and its slot is then filled again.
        ActiveLoopTween* blink = n < missEffects.size() ? missEffects[n].get() : nullptr;
        if (!blink) {
            if (!canvas) break;
            blink = canvas->AddComponent<ActiveLoopTween>();
            if (n < missEffects.size()) missEffects[n] = blink;
            else missEffects.emplace_back(blink);
        }
        blink->target = blocks[n];
        // The enabled flag marks a blink as in use: OpenMissEffect and CloseMissEffect pass over
        // disabled ones.
        blink->SetEnabled(true);
    }
    for (size_t n = blockIndexs.size(); n < missEffects.size(); ++n)
        if (ActiveLoopTween* blink = missEffects[n].get()) blink->SetEnabled(false);
}

// Needs SetMissEffect first, which chooses the blocks; with no enabled blink this does nothing.
void BattleEffectManager::OpenMissEffect(float blingInterval) {
    for (auto& ref : missEffects) {
        ActiveLoopTween* blink = ref.get();
        if (!blink || !blink->enabled()) continue;
        blink->duration = blingInterval;
        blink->Play();
    }
}

void BattleEffectManager::CloseMissEffect() {
    for (auto& ref : missEffects) {
        ActiveLoopTween* blink = ref.get();
        if (!blink || !blink->enabled()) continue;
        blink->Stop();
        // The value differs from the 1 used in CloseErrorEffect, so the two closing steps are not
        // interchangeable.
        blink->ForceTo(0.0f);
    }
}

void BattleEffectManager::SetErrorEffectTrans(int32_t id, int32_t touchTrack, float touchBeatDiv) {
    BattleEffectBase* e = GetEffect(id);
    if (!e) return;
    // One marker serves all wrong touches and is moved from tile to tile, so this block runs only
    // when there is none.
    if (!errorObject) {
        engine::GameObject* marker = Instantiate(errorMarkerPath, CanvasObject());
        if (!marker) return;
        errorObject = marker;
        // A marker that went with a destroyed tile is made again; its blink is kept and retargeted.
        ActiveLoopTween* blink = errorEffect.get();
        engine::GameObject* canvas = CanvasObject();
        if (!blink && canvas) blink = canvas->AddComponent<ActiveLoopTween>();
        if (blink) blink->target = marker;
        errorEffect = blink;
    }
    engine::GameObject* marker = errorObject.get();
    engine::GameObject* parent = e->GetErrorObject(touchTrack, touchBeatDiv);
    engine::Transform& t = marker->transform();
    // The parent is set before scale and position because those are relative to it. With no parent
    // given, the marker stays where it hangs.
    if (parent) t.SetParent(&parent->transform(), false);
    t.SetLocalScale({1, 1, 1});
    t.SetLocalPosition({0, 0, 0});
    if (engine::RectTransform* rt = marker->rectTransform()) {
        rt->sizeDelta.y = 0.0f;
        // A lane is a quarter of the canvas wide, so track 2 on a width of 720 gives x 360.
        rt->anchoredPosition = {static_cast<float>(touchTrack) * 0.25f * context.width, 0.0f};
    }
}

void BattleEffectManager::OpenErrorEffect(float blingInterval) {
    ActiveLoopTween* blink = errorEffect.get();
    engine::GameObject* marker = errorObject.get();
    // SetErrorEffectTrans must have succeeded first. It returns early for an id without a visual,
    // so if no marker was made before, opening throws here, unlike OpenMissEffect, which does
    // nothing without targets.
    if (!blink || !marker) throw std::runtime_error("调用OpenError前需先调用SetTrans！");
    blink->duration = blingInterval;
    blink->Play();
    marker->SetActive(true);
}

void BattleEffectManager::CloseErrorEffect() {
    ActiveLoopTween* blink = errorEffect.get();
    if (blink) {
        blink->Stop();
        blink->ForceTo(1.0f);
    }
    // The marker is taken off the tile but kept, so a tile destroyed later does not take it along;
    // the next SetErrorEffectTrans hangs it under a tile again.
    if (engine::GameObject* marker = errorObject.get()) marker->transform().SetParent(nullptr, false);
}

}  // namespace game
