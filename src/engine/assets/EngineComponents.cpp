// The engine's component types that templates may name. Game subsystems register their own types in
// their own functions (see resources/ResourceComponents.h, battle/BattleResComponents.h).
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    // Render and UI components (Image, Text, Button, Canvas, layout groups, ...) are registered here
    // too, next to AudioSource, by whoever adds them to engine/render.
}

}  // namespace engine
