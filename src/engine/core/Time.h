#pragma once

namespace engine {

// Frame time, read from the current engine. `deltaTime` is the scaled step of this frame.
class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
};

class Application {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool isFocused();
    static bool isPaused();
    static bool isQuitting();
    static bool isEditor() { return false; }
    // Asks the run loop to stop after this frame; the quit event goes out on the way out.
    static void Quit();
    static const char* platformName();  // "Linux"
};

}  // namespace engine
