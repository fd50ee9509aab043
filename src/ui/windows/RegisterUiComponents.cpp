/*
 * Ties each animation, adaptation and sound class to the string by which a template asks for it.
 * The function holds no state and creates no components; it only fills the engine's component
 * registry. It therefore has to run before the first template that names one of these classes is
 * loaded.
 */
#include "ui/windows/RegisterUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/anim/ActiveLoopTween.h"
#include "ui/anim/AlphaMultipleTween.h"
#include "ui/anim/AlphaMultipleTweenForSprites.h"
#include "ui/anim/AlphaScaleTweenForRender.h"
#include "ui/anim/AlphaTween.h"
#include "ui/anim/AlphaTweenForSprite.h"
#include "ui/anim/AlphaTweenForSprites.h"
#include "ui/anim/AlphasTween.h"
#include "ui/anim/AnchoredPositionTween.h"
#include "ui/windows/CameraSelfAdaption.h"
#include "ui/windows/DeviceHelper.h"
#include "ui/windows/FringerScreenSelfAdaption.h"
#include "ui/windows/ParticleChildAutoHide.h"
#include "ui/anim/Pos2DTrackTween.h"
#include "ui/anim/Pos2DTrackTweenMix.h"
#include "ui/anim/Rot3DTrackTween.h"
#include "ui/anim/RotateAnim.h"
#include "ui/anim/IdleSettle.h"
#include "ui/anim/ScaleTween.h"
#include "ui/anim/ScaleXTween.h"
#include "ui/sound/SoundEffectAutoPlay.h"
#include "ui/sound/SoundEffectButton.h"
#include "ui/sound/SoundEffectManager.h"
#include "ui/sound/SoundEffectUIItem.h"
#include "ui/anim/SpriteAnim.h"
#include "ui/windows/UITextAutoOffset.h"

namespace game {

// The type argument and the string are independent: the compiler does not check that they match.
// Renaming a class leaves existing templates working as long as its string stays the same, while
// changing a string means changing the templates too. A new component needs its include above and
// a line here.
void RegisterUiComponents() {
    using engine::ComponentRegistry;
    // Tweens.
    ComponentRegistry::Register<AlphaTween>("AlphaTween");
    ComponentRegistry::Register<IdleSettle>("IdleSettle");
    ComponentRegistry::Register<AlphasTween>("AlphasTween");
    ComponentRegistry::Register<AlphaMultipleTween>("AlphaMultipleTween");
    ComponentRegistry::Register<AlphaTweenForSprite>("AlphaTweenForSprite");
    ComponentRegistry::Register<AlphaTweenForSprites>("AlphaTweenForSprites");
    ComponentRegistry::Register<AlphaMultipleTweenForSprites>("AlphaMultipleTweenForSprites");
    // These names differ only in their endings, so a template must spell out the exact one:
    // AlphaTweenForSprite and AlphaTweenForSprites are separate classes.
    ComponentRegistry::Register<AlphaScaleTweenForRender>("AlphaScaleTweenForRender");
    ComponentRegistry::Register<AnchoredPositionTween>("AnchoredPositionTween");
    ComponentRegistry::Register<ScaleTween>("ScaleTween");
    ComponentRegistry::Register<ScaleXTween>("ScaleXTween");
    ComponentRegistry::Register<Pos2DTrackTween>("Pos2DTrackTween");
    ComponentRegistry::Register<Rot3DTrackTween>("Rot3DTrackTween");
    ComponentRegistry::Register<ActiveLoopTween>("ActiveLoopTween");
    // Other animations.
    ComponentRegistry::Register<RotateAnim>("RotateAnim");
    ComponentRegistry::Register<SpriteAnim>("SpriteAnim");
    // Registered apart from Pos2DTrackTween, under its own name, so a template chooses between the
    // two.
    ComponentRegistry::Register<Pos2DTrackTweenMix>("Pos2DTrackTweenMix");
    // Screen and device adaptation, utilities.
    ComponentRegistry::Register<CameraSelfAdaption>("CameraSelfAdaption");
    ComponentRegistry::Register<DeviceHelper>("DeviceHelper");
    ComponentRegistry::Register<FringerScreenSelfAdaption>("FringerScreenSelfAdaption");
    // It looks for a TweenBase on its own object when it wakes, so a template that wants a fade
    // puts the tween beside it.
    ComponentRegistry::Register<ParticleChildAutoHide>("ParticleChildAutoHide");
    ComponentRegistry::Register<UITextAutoOffset>("UITextAutoOffset");
    // Sound effects.
    ComponentRegistry::Register<SoundEffectManager>("SoundEffectManager");
    ComponentRegistry::Register<SoundEffectButton>("SoundEffectButton");
    ComponentRegistry::Register<SoundEffectUIItem>("SoundEffectUIItem");
    ComponentRegistry::Register<SoundEffectAutoPlay>("SoundEffectAutoPlay");
}

}  // namespace game
