/*
 * Dresses a tap tile with pooled parts each time it is shown and gives them back when it goes.
 * Init finds the tile's own block and sets its lane position; OnDisplay then hangs a skin under
 * the block and a flash beside the tile, a press animates or hides the skin and lights one of the
 * flash's two looks, and OnDisppear recycles both. The start tile takes the same path and adds a
 * caption that a press hides. Init must come before OnDisplay, as a skin without a block goes
 * straight back to the pool.
 */
#include "battle_view/BattleSingleEffect.h"

#include "engine/core/Transform.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/anim/ScriptAnimBase.h"

namespace game {

void BattleSingleEffect::Init() {
    engine::GameObject* root = GoRoot();
    block = root ? root->Find("Block") : nullptr;
    // Lanes step by 0.25, so lane 3 puts the block at 0.75.
    SetBlockPosX(block.get(), static_cast<float>(Lane()) * 0.25f);
}

// Hands both pooled objects back and clears every reference into them, so a later press can't
// touch parts that another tile may be using by then. A second call finds nothing to return.
void BattleSingleEffect::ReturnDecorations() {
    if (engine::GameObject* old = bg.get()) {
        if (context.bgManager) context.bgManager->Recycle(old);
    }
    if (engine::GameObject* old = effectRoot.get()) {
        if (context.effectManager) context.effectManager->Recycle(old);
    }
    bg.reset();
    spriteAnim.reset();
    effectRoot.reset();
    pressPerfect.reset();
    pressNormal.reset();
}

void BattleSingleEffect::OnDisplay() {
    // A tile shown again without OnDisppear in between would otherwise lose track of its old skin
    // and flash, and the pools would not get them back.
    ReturnDecorations();
    engine::GameObject* skin = context.bgManager ? context.bgManager->Instantiate(bgName) : nullptr;
    if (skin && block) {
        SetParentKeepSize(skin, block.get());
        // Under the tile's own decorations (the start caption).
        skin->transform().SetAsFirstSibling();
        bg = skin;
        spriteAnim = skin->GetComponentInChildren<ScriptAnimBase>(true);
    } else if (skin) {
        context.bgManager->Recycle(skin);
    }
    engine::GameObject* flash = context.effectManager ? context.effectManager->Instantiate(effectName) : nullptr;
    if (flash) {
        // The flash is drawn on the battle canvas, over the tile it answers.
        if (engine::GameObject* root = GoRoot(); root && root->parent()) {
            flash->transform().SetParent(&root->parent()->transform(), false);
        }
        effectRoot = flash;
        pressPerfect = flash->Find("Perfect");
        pressNormal = flash->Find("Normal");
        if (pressPerfect) pressPerfect->SetActive(false);
        if (pressNormal) pressNormal->SetActive(false);
    }
}

void BattleSingleEffect::OnDisppear() { ReturnDecorations(); }

void BattleSingleEffect::SetPressDownEffect(const BattleEffectInputData& data) {
    const TouchJudgeQuality quality = data.judgeResult.qualityId;
    // Quality ids from 3 up play the skin's animation, if it has one; ids up to 2 hide the skin at
    // once.
    if (static_cast<int32_t>(quality) > 2) {
        if (ScriptAnimBase* anim = spriteAnim.get()) anim->Play();
    } else if (engine::GameObject* skin = bg.get()) {
        skin->SetActive(false);
    }
    engine::GameObject* flash = effectRoot.get();
    if (!flash) return;
    // The flash isn't a child of the tile, so it is moved at the moment of the press: to the skin,
    // or to the block when there is no skin. A hidden skin still has its position, which its
    // parent turns into world space.
    engine::GameObject* anchor = bg ? bg.get() : block.get();
    if (anchor) {
        engine::Transform* parent = anchor->transform().parent();
        const engine::Vector2 local = anchor->transform().localPosition().xy();
        const engine::Vector2 world = parent ? parent->TransformPoint(local) : local;
        flash->transform().SetPosition({world.x, world.y, 0});
    }
    const bool perfect = quality == TouchJudgeQuality::Perfect;
    if (pressPerfect) pressPerfect->SetActive(perfect);
    if (pressNormal) pressNormal->SetActive(!perfect);
}

// A tap tile has one block, so both arguments are ignored. The single entry is null if Init found
// no block.
std::vector<engine::GameObject*> BattleSingleEffect::GetMissBlocks(const std::vector<int32_t>&, bool) {
    return {block.get()};
}

void BattleStartEffect::OnDisplay() {
    BattleSingleEffect::OnDisplay();
    engine::GameObject* caption = FindDeep(block.get(), "StartTxt");
    startTxt = caption ? caption->GetComponent<engine::Text>() : nullptr;
    if (engine::Text* text = startTxt.get()) {
        text->SetText("Start");
        // An earlier press may have hidden the caption, so it is switched on again.
        text->gameObject()->SetActive(true);
        if (context.lightTiles) {
            // Dark ink on the light tile, and the ring around it in the same deep blue.
            const engine::Color ink{0.07f, 0.10f, 0.30f, 1.0f};
            text->SetColor(ink);
            if (engine::GameObject* ring = FindDeep(caption, "StartRing"))
                if (auto* img = ring->GetComponent<engine::Image>()) img->SetColor({ink.r, ink.g, ink.b, 0.8f});
        }
    }
}

void BattleStartEffect::SetPressDownEffect(const BattleEffectInputData& data) {
    BattleSingleEffect::SetPressDownEffect(data);
    if (engine::Text* text = startTxt.get()) text->gameObject()->SetActive(false);
}

}  // namespace game
