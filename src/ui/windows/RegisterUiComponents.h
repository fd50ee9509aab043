#pragma once

namespace game {

// Registers the script animations, the screen adaptation components and the sound components by
// their class names, so templates can name them. Call once at start-up (repeating it is harmless).
void RegisterUiComponents();

}  // namespace game
