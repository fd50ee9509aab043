#pragma once

namespace game {

// Registers the window classes and the song-list parts by their class names, so window templates
// can name them. Call once at start-up, beside RegisterUiComponents (repeating it is harmless).
void RegisterWindowComponents();

}  // namespace game
