/*
 * Sits between the settings' users and Preferences. Setters write the value, save it and raise a
 * change counter; volumes also go to the mixer and fullscreen to the window.
 * Preferences::generation tells when another data folder was loaded, and the stored volumes are
 * then pushed again on the next call that checks.
 */
#include "engine/system/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/system/Device.h"
#include "engine/system/Preferences.h"

namespace engine {
namespace {
unsigned g_changes = 0;
bool g_applied = false;
unsigned g_generation = 0;

// Guards against odd values in the file: 1.7 reads as 1, -0.2 as 0, and a non-finite number as the
// default 1.
float Volume(const char* key) {
    float v = Preferences::GetFloat(key, 1.0f);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
// The mixer follows the preferences of the data folder in use.
void Fresh() {
    // Apply records the generation it used, so this does nothing until the next Reload.
    if (!g_applied || g_generation != Preferences::generation()) PlayerSettings::Apply();
}
void Store(const char* key, int v) {
    Preferences::SetInt(key, v);
    // A setting the player chose is on disk at once, not only when the game quits.
    Preferences::Save();
    ++g_changes;
}
void StoreVolume(const char* key, AudioBus bus, float v) {
    // Done before the store, so after a Reload the other bus also gets its value from the new
    // file.
    Fresh();
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    Preferences::SetFloat(key, v);
    Preferences::Save();
    AudioSystem::SetBusVolume(bus, v);
    ++g_changes;
}
}  // namespace

float PlayerSettings::musicVolume() { return Volume("MusicVolume"); }
float PlayerSettings::effectsVolume() { return Volume("EffectsVolume"); }
// Only 1 counts as on; any other stored number reads as off.
bool PlayerSettings::fullscreen() { return Preferences::GetInt("Fullscreen", 0) == 1; }
bool PlayerSettings::colourBlindSafe() { return Preferences::GetInt("ColourBlindSafe", 0) == 1; }
bool PlayerSettings::showFps() {
    Fresh();
    return Preferences::GetInt("ShowFps", 0) == 1;
}

void PlayerSettings::SetMusicVolume(float v) { StoreVolume("MusicVolume", AudioBus::Music, v); }
void PlayerSettings::SetEffectsVolume(float v) { StoreVolume("EffectsVolume", AudioBus::Effects, v); }
void PlayerSettings::SetFullscreen(bool on) {
    Store("Fullscreen", on ? 1 : 0);
    // Leaves a request for the window to collect; nothing switches at this point.
    Screen::RequestFullscreen(on);
}
void PlayerSettings::SetColourBlindSafe(bool on) { Store("ColourBlindSafe", on ? 1 : 0); }
void PlayerSettings::SetShowFps(bool on) { Store("ShowFps", on ? 1 : 0); }

void PlayerSettings::Apply() {
    g_applied = true;
    g_generation = Preferences::generation();
    AudioSystem::SetBusVolume(AudioBus::Music, Volume("MusicVolume"));
    AudioSystem::SetBusVolume(AudioBus::Effects, Volume("EffectsVolume"));
    // Counted as a change because a newly read file may differ in any setting, not just the
    // volumes.
    ++g_changes;
}

unsigned PlayerSettings::changes() {
    // Lets a Reload show up as a change even when no setter was called.
    Fresh();
    return g_changes;
}

}  // namespace engine
