/*
 * Dresses a hold tile with a skin and a touch effect borrowed from two pools, and animates them as
 * the tile is pressed, held and let go. Init has to find the block before OnDisplay can stretch a
 * skin over it. From then on a press moves the head, and the hold ends either by reaching the
 * tile's end or by an early release; both share FinishSteps. OnDisppear gives everything borrowed
 * back, so whatever was changed on a pooled object must be undone here or set again at the next
 * display.
 */
#include "battle_view/BattleLongEffect.h"

#include "engine/core/Transform.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "ui/anim/AlphaTween.h"
#include "ui/anim/ScaleTween.h"
#include "ui/anim/ScaleXTween.h"

namespace game {

void BattleLongEffect::Init() {
    engine::GameObject* root = GoRoot();
    block = root ? root->Find("Block") : nullptr;
    // A quarter per lane: lane 2 is passed on as 0.5.
    SetBlockPosX(block.get(), static_cast<float>(Lane()) * 0.25f);
}

// Gives back both pooled objects and drops every reference into them, so a second call finds
// nothing to recycle. OnDisplay calls it first as well, so a tile shown twice in a row does not
// hold on to its earlier skin and effect.
void BattleLongEffect::ReturnDecorations() {
    if (engine::GameObject* old = bgRoot.get()) {
        if (context.bgManager) context.bgManager->Recycle(old);
    }
    if (engine::GameObject* old = effectRoot.get()) {
        if (context.effectManager) context.effectManager->Recycle(old);
    }
    bgRoot.reset();
    bgHead.reset();
    bgBody.reset();
    pressWave.reset();
    effectRoot.reset();
    pressEffect.reset();
    pressEruption.reset();
    pressOver.reset();
    pressDisappearAnim.reset();
}

void BattleLongEffect::OnDisplay() {
    ReturnDecorations();
    const float u = context.Unit();
    engine::GameObject* skin = context.bgManager ? context.bgManager->Instantiate(bgName) : nullptr;
    if (skin && block) {
        SetParentStretch(skin, block.get());
        skin->transform().SetAsFirstSibling();
        bgRoot = skin;
        bgHead = skin->Find("Head");
        bgBody = skin->Find("Body");
        // A pooled skin may still have the head where the last hold left it. These are the values
        // PlaceHead would set for half a beat.
        if (engine::RectTransform* head = bgHead ? bgHead->rectTransform() : nullptr) head->anchoredPosition.y = 0.5f * u;
        if (engine::RectTransform* body = bgBody ? bgBody->rectTransform() : nullptr) {
            body->anchoredPosition.y = 0.0f;
            body->sizeDelta.y = -0.5f * u;
        }
        pressWave = skin->GetComponentInChildren<ScaleXTween>(true);
    } else if (skin) {
        // With no block to cover, the skin goes straight back to the pool.
        context.bgManager->Recycle(skin);
    }
    engine::GameObject* fx = context.effectManager ? context.effectManager->Instantiate(effectName) : nullptr;
    if (fx) {
        // The effect becomes a sibling of the tile, not its child, so FadeOut, which collects the
        // images under the block, leaves it alone.
        if (engine::GameObject* root = GoRoot(); root && root->parent()) {
            fx->transform().SetParent(&root->parent()->transform(), false);
        }
        effectRoot = fx;
        pressEffect = fx->Find("Press");
        if (engine::GameObject* eruption = fx->Find("Eruption")) {
            pressEruption = eruption->GetComponent<engine::ParticleSystem>();
            eruption->SetActive(false);
        }
        pressOver = fx->Find("Over");
        if (engine::GameObject* press = pressEffect.get()) {
            press->SetActive(false);
            // The pooled instance keeps the tween it was given on an earlier tile.
            ScaleTween* shrink = press->GetComponent<ScaleTween>();
            if (!shrink) shrink = press->AddComponent<ScaleTween>();
            shrink->from = {1, 1, 1};
            shrink->to = {0, 0, 0};
            shrink->duration = 0.1f;
            shrink->loop = false;
            // The last hold may have left the glow shrunk to nothing; this puts it back to full
            // size before it is shown again.
            shrink->ForceTo(0.0f);
            pressDisappearAnim = shrink;
        }
        if (pressOver) pressOver->SetActive(false);
    }
}

void BattleLongEffect::PlaceHead(float beatDiv) {
    const float u = context.Unit();
    const float h = beatDiv - NodeData.Start();
    if (engine::RectTransform* head = bgHead ? bgHead->rectTransform() : nullptr) head->anchoredPosition.y = h * u;
    if (engine::RectTransform* body = bgBody ? bgBody->rectTransform() : nullptr) body->sizeDelta.y = -h * u;
}

void BattleLongEffect::SetPressDownEffect(const BattleEffectInputData& data) {
    // The head must be placed first, because the effect takes its position from it below.
    PlaceHead(data.beatDiv);
    if (engine::GameObject* fx = effectRoot.get(); fx && bgHead) {
        fx->transform().SetPosition(bgHead->transform().position());
    }
    if (pressEffect) pressEffect->SetActive(true);
    if (engine::ParticleSystem* sparks = pressEruption.get()) {
        sparks->gameObject()->SetActive(true);
        sparks->Play();
    }
    if (ScriptAnimBase* wave = pressWave.get()) wave->Play();
}

void BattleLongEffect::SetPressEffect(const BattleEffectInputData& data) {
    if (isFinish) return;
    const float start = NodeData.Start();
    // The start cancels out, so the hold counts as complete half a beat before the end: a tile
    // from 8 to 12 finishes at 11.5. The flag then makes later hold and release calls return at
    // once.
    if (NodeData.End() - start <= (data.beatDiv - start) + 0.5f) {
        isFinish = true;
        if (bgRoot) bgRoot->SetActive(false);
        if (pressOver) pressOver->SetActive(true);
        FinishSteps();
        return;
    }
    PlaceHead(data.beatDiv);
}

// Stops what runs during a hold: the wave is rewound to its first frame, the glow shrinks away and
// the sparks stop.
void BattleLongEffect::FinishSteps() {
    if (ScriptAnimBase* wave = pressWave.get()) {
        wave->Stop();
        // The wave is held by its animation base, and rewinding belongs to tweens, hence the cast.
        if (auto* tween = dynamic_cast<TweenBase*>(wave)) tween->ForceTo(0.0f);
    }
    if (ScaleTween* shrink = pressDisappearAnim.get()) shrink->Play();
    if (engine::ParticleSystem* sparks = pressEruption.get()) sparks->Stop();
}

void BattleLongEffect::FadeOut() {
    // The fades are made at the first early release and kept, so another release replays them
    // instead of adding a second set to the same images.
    if (blockFadeOutAnims.empty() && block) {
        std::vector<engine::Image*> images;
        block->GetComponentsInChildren<engine::Image>(images, true);
        for (engine::Image* image : images) {
            AlphaTween* fade = image->gameObject()->AddComponent<AlphaTween>();
            fade->target = image;
            fade->from = 1.0f;
            fade->to = 0.3f;
            fade->duration = 0.1f;
            blockFadeOutAnims.emplace_back(fade);
        }
    }
    for (auto& fade : blockFadeOutAnims)
        if (AlphaTween* tween = fade.get()) tween->Play();
}

void BattleLongEffect::SetPressUpEffect(const BattleEffectInputData&) { OnForceUp(); }

void BattleLongEffect::OnForceUp() {
    if (isFinish) return;
    FinishSteps();
    FadeOut();
}

void BattleLongEffect::ForgetFades() {
    // The fades sit on pooled skins too: they leave with their tile and the images are shown whole
    // again, so the next tile that borrows the skin is not born faded.
    for (auto& fade : blockFadeOutAnims) {
        if (AlphaTween* tween = fade.get()) {
            tween->Stop();
            tween->ForceTo(0.0f);
            // Removed at once, so the component is gone before ReturnDecorations hands the skin
            // back.
            engine::Object::DestroyImmediate(tween);
        }
    }
    blockFadeOutAnims.clear();
}

void BattleLongEffect::OnDisppear() {
    // Fades come off while the skin is still held, so it enters the pool with its images at full
    // alpha.
    ForgetFades();
    ReturnDecorations();
}

// A hold tile is one block, so the indexes and the flag make no difference.
std::vector<engine::GameObject*> BattleLongEffect::GetMissBlocks(const std::vector<int32_t>&, bool) { return {block.get()}; }

void BattleLongEffect::Reset() {
    isFinish = false;
    ForgetFades();
}

}  // namespace game
