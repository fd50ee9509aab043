#include "engine/audio/PlayerOffsets.h"

#include <algorithm>

#include "engine/system/Preferences.h"

namespace engine {
namespace {
double g_audioMs = 0;
double g_visualMs = 0;
double Clamp(double ms) { return std::clamp(ms, PlayerOffsets::kMinMs, PlayerOffsets::kMaxMs); }
}  // namespace

double PlayerOffsets::audioMs() { return g_audioMs; }
double PlayerOffsets::visualMs() { return g_visualMs; }

void PlayerOffsets::SetAudioMs(double ms) {
    g_audioMs = Clamp(ms);
    Preferences::SetFloat("AudioOffsetMs", static_cast<float>(g_audioMs));
}

void PlayerOffsets::SetVisualMs(double ms) {
    g_visualMs = Clamp(ms);
    Preferences::SetFloat("VisualOffsetMs", static_cast<float>(g_visualMs));
}

void PlayerOffsets::Load() {
    g_audioMs = Clamp(Preferences::GetFloat("AudioOffsetMs", 0));
    g_visualMs = Clamp(Preferences::GetFloat("VisualOffsetMs", 0));
}

}  // namespace engine
