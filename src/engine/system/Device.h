#pragma once
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Facts about the machine the game runs on.
class Device {
public:
    // A random identifier made once per install and kept in the persistent folder ("device-id").
    static std::string uniqueIdentifier();
    static float batteryLevel() { return -1; }  // desktops report no battery
    static std::string deviceModel();
    static std::string deviceName();
    static std::string deviceType() { return "Desktop"; }
    static std::string operatingSystem();
    // Reachability: local-area unless a setting turns the network off (SetNetworkAvailable(false) or
    // the environment variable TILES_OFFLINE=1).
    static NetworkReachability internetReachability();
    static void SetNetworkAvailable(bool available);
    static void ResetForTests();
};

// The game's viewport.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // The screen never sleeps while the game runs when this is NeverSleep (-1).
    static constexpr int NeverSleep = -1;
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static void SetResolution(int width, int height, bool fullscreen);
    static bool fullScreen();
    // Asks the window for fullscreen or not; a windowed backend takes the request at its next frame.
    static void RequestFullscreen(bool on);
    static int TakeFullscreenRequest();  // -1: none, else 0/1
};

// Quality levels, lowest first.
class QualitySettings {
public:
    static const char* const names[];
    static int levelCount();
    static int GetQualityLevel();
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
};

}  // namespace engine
