// The engine's component types that templates may name. Game subsystems register their own types in
// their own functions (see resources/ResourceComponents.h, battle/BattleResComponents.h).
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderComponents.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    // Drawing and user-interface components: Canvas, Image, Text, Button, layouts, cameras, particles,
    // animators and the event system.
    RegisterRenderComponents();
}

}  // namespace engine
