/*
 * Enters the tweens, other animations, adaptation helpers and sound components into the engine's
 * ComponentRegistry, each under a text equal to its class name. RegisterUiComponents does it all
 * in one call and keeps no state of its own. RegisterWindowComponents does the same for windows
 * and their parts, and the two lists have no name in common.
 */
#include "ui/RegisterUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/ActiveLoopTween.h"
#include "ui/AlphaMultipleTween.h"
#include "ui/AlphaMultipleTweenForSprites.h"
#include "ui/AlphaScaleTweenForRender.h"
#include "ui/AlphaTween.h"
#include "ui/AlphaTweenForSprite.h"
#include "ui/AlphaTweenForSprites.h"
#include "ui/AlphasTween.h"
#include "ui/AnchoredPositionTween.h"
#include "ui/CameraSelfAdaption.h"
#include "ui/DeviceHelper.h"
#include "ui/FringerScreenSelfAdaption.h"
#include "ui/ParticleChildAutoHide.h"
#include "ui/Pos2DTrackTween.h"
#include "ui/Pos2DTrackTweenMix.h"
#include "ui/Rot3DTrackTween.h"
#include "ui/RotateAnim.h"
#include "ui/ScaleTween.h"
#include "ui/ScaleXTween.h"
#include "ui/SoundEffectAutoPlay.h"
#include "ui/SoundEffectButton.h"
#include "ui/SoundEffectManager.h"
#include "ui/SoundEffectUIItem.h"
#include "ui/SpriteAnim.h"
#include "ui/UITextAutoOffset.h"

namespace game {

// The class and its name are given separately, and the compiler checks just the class. A mistyped
// name still builds but registers the component under that wrong text. A new component needs its
// header included above and a line here.
void RegisterUiComponents() {
    using engine::ComponentRegistry;
    // Tweens.
    ComponentRegistry::Register<AlphaTween>("AlphaTween");
    ComponentRegistry::Register<AlphasTween>("AlphasTween");
    ComponentRegistry::Register<AlphaMultipleTween>("AlphaMultipleTween");
    // This name and the next differ by a single "s" and belong to two different classes, so a
    // mix-up between them would still compile.
    ComponentRegistry::Register<AlphaTweenForSprite>("AlphaTweenForSprite");
    ComponentRegistry::Register<AlphaTweenForSprites>("AlphaTweenForSprites");
    ComponentRegistry::Register<AlphaMultipleTweenForSprites>("AlphaMultipleTweenForSprites");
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
    // A separate entry from Pos2DTrackTween, as the names are different texts and different
    // classes.
    ComponentRegistry::Register<Pos2DTrackTweenMix>("Pos2DTrackTweenMix");
    // Screen and device adaptation, utilities.
    ComponentRegistry::Register<CameraSelfAdaption>("CameraSelfAdaption");
    ComponentRegistry::Register<DeviceHelper>("DeviceHelper");
    // The spelling "Fringer" is the same in the class and in the text; changing the text alone
    // would register the component under another name.
    ComponentRegistry::Register<FringerScreenSelfAdaption>("FringerScreenSelfAdaption");
    ComponentRegistry::Register<ParticleChildAutoHide>("ParticleChildAutoHide");
    ComponentRegistry::Register<UITextAutoOffset>("UITextAutoOffset");
    // Sound effects.
    ComponentRegistry::Register<SoundEffectManager>("SoundEffectManager");
    ComponentRegistry::Register<SoundEffectButton>("SoundEffectButton");
    ComponentRegistry::Register<SoundEffectUIItem>("SoundEffectUIItem");
    ComponentRegistry::Register<SoundEffectAutoPlay>("SoundEffectAutoPlay");
}

}  // namespace game
