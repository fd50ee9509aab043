/*
 * Ties the names used in templates to the two recorder types; registration must come before a
 * template naming them is instantiated.
 */
#include "resources/ResourceComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "resources/PoolRectTransformRecorder.h"
#include "resources/PoolTransformRecorder.h"

namespace game {

void RegisterResourceComponents() {
    engine::ComponentRegistry::Register<PoolTransformRecorder>("PoolTransformRecorder");
    engine::ComponentRegistry::Register<PoolRectTransformRecorder>("PoolRectTransformRecorder");
}

}  // namespace game
