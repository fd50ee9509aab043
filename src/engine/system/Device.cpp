/*
 * Answers questions about the machine from system calls and about the viewport from the running
 * engine, with fixed fallbacks when either has no answer. Sleep timeout, fullscreen flag and
 * quality level are plain process-wide values that are not stored on disk here; the device
 * identifier is the one thing written to a file.
 */
#include "engine/system/Device.h"

#include <utility>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"

namespace engine {
namespace {
std::optional<std::string> g_deviceId;
// Empty means no override, so the environment variable decides.
std::optional<bool> g_network;
int g_sleepTimeout = -2;
bool g_fullscreen = false;
int g_quality = 2;
}  // namespace

std::string Device::uniqueIdentifier() {
    if (g_deviceId) return *g_deviceId;
    std::string file = Paths::persistentDataPath() + "/device-id";
    std::ifstream in(file);
    std::string id;
    // The line must be a valid identifier; a missing, empty or malformed file leads to a new one
    // being written over it.
    if (in && std::getline(in, id) && Guid::IsGuid(id)) {
        g_deviceId = id;
        return id;
    }
    id = Guid::NewGuid();
    if (Paths::EnsurePersistentDataPath() && !WriteFileAtomically(file, id + "\n"))
        Log::Warning("Device identifier could not be stored: " + file);
    // Cached even if storing failed, so the identifier stays the same for this run, though the
    // next run would make another.
    g_deviceId = id;
    return id;
}

std::string Device::deviceModel() {
    utsname u{};
    if (uname(&u) == 0) return u.machine;
    return "PC";
}

std::string Device::deviceName() {
    // Zero-filled and passed one byte short, so the name stays terminated even if it is cut off.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) return host;
    return "desktop";
}

std::string Device::operatingSystem() {
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "Linux";
}

// No network is probed. The override wins over TILES_OFFLINE, and only the exact value "1" turns
// the network off there.
NetworkReachability Device::internetReachability() {
    bool available = true;
    if (g_network) {
        available = *g_network;
    } else if (const char* off = std::getenv("TILES_OFFLINE"); off && std::string(off) == "1") {
        available = false;
    }
    return available ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Device::SetNetworkAvailable(bool available) { g_network = available; }

void Device::ResetForTests() {
    g_deviceId.reset();
    g_network.reset();
}

int Screen::width() {
    Engine* e = Engine::Current();
    return e ? e->backend().screenWidth() : 720;
}
int Screen::height() {
    Engine* e = Engine::Current();
    return e ? e->backend().screenHeight() : 1280;
}
float Screen::dpi() {
    Engine* e = Engine::Current();
    return e ? e->backend().dpi() : 96;
}
int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int value) { g_sleepTimeout = value; }
// Ignores the size and only records the flag; the window is asked through RequestFullscreen.
void Screen::SetResolution(int, int, bool fullscreen) { g_fullscreen = fullscreen; }
bool Screen::fullScreen() { return g_fullscreen; }
namespace {
int g_fullscreenRequest = -1;
}
void Screen::RequestFullscreen(bool on) { g_fullscreenRequest = on ? 1 : 0; }
// Reading empties the slot, so a request is handed over once. If two arrive before a read, the
// later one wins.
int Screen::TakeFullscreenRequest() { return std::exchange(g_fullscreenRequest, -1); }

const char* const QualitySettings::names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
int QualitySettings::levelCount() { return 6; }
int QualitySettings::GetQualityLevel() { return g_quality; }
// Clamps to the valid indices of names: -3 becomes 0 and 9 becomes 5. The second argument has no
// effect.
void QualitySettings::SetQualityLevel(int level, bool) {
    if (level < 0) level = 0;
    if (level >= levelCount()) level = levelCount() - 1;
    g_quality = level;
}

}  // namespace engine
