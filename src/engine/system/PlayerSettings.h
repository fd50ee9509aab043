#pragma once
// The player's comfort settings, each stored in Preferences under its own name and applied the moment
// it is set: "MusicVolume" and "EffectsVolume" (0..1, default 1; the mixer scales the songs' and the
// other sounds' voices by them), "Fullscreen", "ColourBlindSafe" and "ShowFps" (0/1, default 0).
// Whoever shows a setting reads it here or through Preferences, so a change reaches the game at once.
namespace engine {

class PlayerSettings {
public:
    static float musicVolume();
    static float effectsVolume();
    static bool fullscreen();
    static bool colourBlindSafe();
    static bool showFps();

    // Each stores, saves and applies (volumes reach the mixer, fullscreen asks the window).
    static void SetMusicVolume(float v);
    static void SetEffectsVolume(float v);
    static void SetFullscreen(bool on);
    static void SetColourBlindSafe(bool on);
    static void SetShowFps(bool on);

    // Pushes the stored volumes to the mixer (at start, and after another data folder was read).
    static void Apply();
    // Counts changes: readers that cache a setting look again when it moves.
    static unsigned changes();
};

}  // namespace engine
