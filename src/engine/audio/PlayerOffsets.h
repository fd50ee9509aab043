#pragma once
// The player's two latency settings, in milliseconds (−300…+300, default 0), stored in Preferences as
// "AudioOffsetMs" and "VisualOffsetMs". The audio offset moves judging (a positive value means the
// player hears the music later than the device reports, so presses are graded that much later); the
// visual offset moves only where the field is drawn. Each is applied in exactly one place.
namespace engine {

class PlayerOffsets {
public:
    static constexpr double kMinMs = -300;
    static constexpr double kMaxMs = 300;
    static double audioMs();
    static double visualMs();
    // Clamp to the range, apply at once and store in Preferences.
    static void SetAudioMs(double ms);
    static void SetVisualMs(double ms);
    // Re-reads both from Preferences (at start). Reading them after Preferences::Reload (another
    // persistent folder) loads them again by itself.
    static void Load();
};

}  // namespace engine
