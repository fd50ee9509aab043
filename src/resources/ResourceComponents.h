#pragma once

namespace game {

// Registers the component types of the resources subsystem that templates may name:
// "PoolTransformRecorder" and "PoolRectTransformRecorder".
void RegisterResourceComponents();

}  // namespace game
