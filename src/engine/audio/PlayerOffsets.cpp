/*
 * Caches two clamped millisecond values and mirrors them in Preferences; getters and setters alike
 * first check that the cached pair still belongs to the current Preferences generation, and load
 * it again if not.
 */
#include "engine/audio/PlayerOffsets.h"

#include <algorithm>
#include <cmath>

#include "engine/system/Preferences.h"

namespace engine {
namespace {
double g_audioMs = 0;
double g_visualMs = 0;
// The Preferences generation the values were read from: another data folder means other settings.
bool g_loaded = false;
unsigned g_generation = 0;
// NaN and infinities become 0, because std::clamp would pass a NaN straight through; 450 becomes
// 300.
double Clamp(double ms) { return std::isfinite(ms) ? std::clamp(ms, PlayerOffsets::kMinMs, PlayerOffsets::kMaxMs) : 0.0; }
void Fresh() {
    if (!g_loaded || g_generation != Preferences::generation()) PlayerOffsets::Load();
}
}  // namespace

double PlayerOffsets::audioMs() {
    Fresh();
    return g_audioMs;
}
double PlayerOffsets::visualMs() {
    Fresh();
    return g_visualMs;
}

void PlayerOffsets::SetAudioMs(double ms) {
    Fresh();
    g_audioMs = Clamp(ms);
    Preferences::SetFloat("AudioOffsetMs", static_cast<float>(g_audioMs));
}

void PlayerOffsets::SetVisualMs(double ms) {
    Fresh();
    g_visualMs = Clamp(ms);
    Preferences::SetFloat("VisualOffsetMs", static_cast<float>(g_visualMs));
}

void PlayerOffsets::Load() {
    g_loaded = true;
    g_generation = Preferences::generation();
    // Stored numbers go through the same clamp, so a stored 900 is used as 300 while Preferences
    // itself is not rewritten.
    g_audioMs = Clamp(Preferences::GetFloat("AudioOffsetMs", 0));
    g_visualMs = Clamp(Preferences::GetFloat("VisualOffsetMs", 0));
}

}  // namespace engine
