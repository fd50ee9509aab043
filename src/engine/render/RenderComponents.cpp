/*
 * Ties text names to component classes in the ComponentRegistry, one Register call for each pair,
 * so that templates can name the components they need.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Animator.h"
#include "engine/render/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"

namespace engine {

// Call this before loading templates that use these names. The strings are part of the template
// format, so renaming one here means changing the templates too. Each type argument needs its full
// class definition, hence the includes.
void RegisterRenderComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<EventTrigger>("EventTrigger");
}

}  // namespace engine
