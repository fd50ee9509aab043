/*
 * Reads frame time and application state straight from the current Engine, and builds the wait
 * conditions that routines poll. Each timed wait fixes its deadline or frame number when it is
 * made, then compares it with the engine's clock at each check.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
Engine& E() { return *Engine::Current(); }
}  // namespace

float Time::time() { return E().time; }
float Time::deltaTime() { return E().deltaTime; }
float Time::unscaledDeltaTime() { return E().unscaledDeltaTime; }
float Time::unscaledTime() { return E().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(E().backend().RealTime()); }
float Time::timeScale() { return E().timeScale; }
// A negative scale is stored as 0, so game time cannot be told to run backwards.
void Time::SetTimeScale(float scale) { E().timeScale = scale < 0 ? 0 : scale; }
int Time::frameCount() { return E().frameCount; }

int Application::targetFrameRate() { return E().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { E().targetFrameRate = fps; }
bool Application::isFocused() { return E().focused; }
bool Application::isPaused() { return E().paused; }
bool Application::isQuitting() {
    Engine* e = Engine::Current();
    // With no engine left, callers are told it is quitting.
    return !e || e->quitting();
}
void Application::Quit() { E().RequestQuit(); }
const char* Application::platformName() { return "Linux"; }

// --- waits used by routines ---

WaitCondition NextFrame() {
    // Made in frame 10, this is ready from frame 11 on.
    int frame = E().frameCount;
    return {[frame] { return Engine::Current()->frameCount > frame; }};
}

WaitCondition WaitForSeconds(float seconds) {
    // Made at time 10 with 0.5 seconds, it is ready from 10.5; zero or negative seconds pass at
    // the first check.
    float until = E().time + seconds;
    return {[until] { return Engine::Current()->time >= until; }};
}

WaitCondition WaitForSecondsRealtime(float seconds) {
    double until = E().backend().RealTime() + seconds;
    return {[until] { return Engine::Current()->backend().RealTime() >= until; }};
}

WaitCondition WaitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

WaitCondition WaitWhile(std::function<bool()> condition) {
    return {[c = std::move(condition)] { return !c(); }};
}

}  // namespace engine
