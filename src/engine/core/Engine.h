#pragma once
// The engine: owns the scenes, every component's schedule, routines, delayed calls, the frame's time
// and input, and the backend. One engine is current at a time (tests make one per test).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"

namespace engine {

class Component;
class GameObject;

class Engine {
public:
    explicit Engine(std::unique_ptr<Backend> backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return s_current; }

    // Runs one frame; returns false once a quit was asked.
    bool Frame();
    // Runs frames until quit (or `maxFrames` when that is >= 0); raises the quit event at the end.
    void Run(int maxFrames = -1);
    // Raises the application-quit event once (singletons clear themselves on it).
    void RaiseQuit();

    Backend& backend() { return *backend_; }
    // What the last frame drew, with each command's object path.
    const DrawList& lastDrawList() const { return shown_; }
    const FrameStats& frameStats() const { return frameStats_; }
    InputState& input() { return input_; }

    // Application events raised by backends.
    void RaiseFocus(bool focus);
    void RaisePause(bool pause);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // What the program exits with; a backend that could not do what it was asked sets it (a
    // screenshot that could not be written).
    int exitCode = 0;
    bool quitting() const { return quitting_; }

    // Listeners for application events that are not components (services).
    int AddQuitListener(std::function<void()> fn);
    void RemoveQuitListener(int id);
    size_t QuitListenerCount() const { return quitListeners_.size(); }

    // --- time ---
    float time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    int frameCount = 0;
    int targetFrameRate = 60;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool focused = true, paused = false;
    float laneKeyLine = 0.2f;
    // While set (a window that listens for a new lane key), lane keys and buttons press no lanes.
    bool laneInputSuspended = false;

    // --- internals used by the core classes ---
    Scene* activeScene() const { return active_; }
    Scene* dontDestroyScene() const { return dontDestroy_.get(); }
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    void ScheduleDestroy(Object* obj, float delay);
    RoutineId StartRoutine(Component* owner, Routine routine);
    std::shared_ptr<RoutineState> StartNestedRoutine(Routine::Handle h);
    void StopRoutine(Component* owner, RoutineId id);
    void StopRoutines(Component* owner);
    void AddInvoke(Component* owner, std::function<void()> fn, float delay, std::string tag);
    void CancelInvokes(Component* owner, const std::string* tag);
    bool HasInvokes(const Component* owner) const;

    std::map<std::string, SceneManager::Builder> sceneBuilders;
    std::vector<std::function<void(Scene&)>> sceneLoadedListeners;
    std::shared_ptr<AsyncOperation> QueueSceneLoad(const std::string& name, std::function<void()> onLoaded);

private:
    struct RoutineEntry {
        Ref<Component> owner;
        RoutineId id;
        std::shared_ptr<RoutineState> state;
    };
    struct InvokeEntry {
        Ref<Component> owner;
        float due;
        std::function<void()> fn;
        std::string tag;
    };
    struct PendingLoad {
        std::string name;
        std::function<void()> onLoaded;
        std::shared_ptr<AsyncOperation> op;
        int askedFrame;
    };
    struct PendingDestroy {
        Ref<Object> obj;
        float due;
    };

    struct DrawItem {
        int order;
        size_t seq;
        Drawable* drawable;
        const GameObject* owner;
    };
    void Collect(GameObject* go, int order, std::vector<DrawItem>& out);
    std::vector<DrawItem> drawItems_;
    std::vector<DrawItem> collected_, sorted_;  // the last pass's items as collected, and sorted
    std::vector<const GameObject*> drawOwners_;  // the object each command of the pass was drawn by
    std::vector<const GameObject*> shownOwners_;  // and of shown_
    template <class Fn>
    void Guarded(Component* c, const char* hook, Fn&& fn);
    void CompleteSceneLoads();
    void FillTouchTimes();
    void StartComponents();
    void UpdateComponents(bool late);
    void ResumeRoutines();
    bool ResumeOne(RoutineEntry& e);
    void RunInvokes();
    void RenderPass();
    void FlushDestroyed();
    void CompactComponents();
    void DestroyAllScenes();

    static inline Engine* s_current = nullptr;
    std::unique_ptr<Backend> backend_;
    InputState input_;
    DrawList drawList_;
    DrawList shown_;  // the last list that changed, to tell whether this frame's differs
    FrameStats frameStats_;
    std::unique_ptr<Scene> dontDestroy_;
    std::unique_ptr<Scene> activeOwned_;
    Scene* active_ = nullptr;
    std::vector<Component*> components_;  // creation order; null where a component was destroyed
    size_t deadComponents_ = 0;
    size_t unstarted_ = 0;
    std::vector<RoutineEntry> routines_;
    std::vector<std::shared_ptr<RoutineState>> nestedStarting_;
    RoutineEntry* resuming_ = nullptr;
    RoutineId nextRoutineId_ = 1;
    std::vector<InvokeEntry> invokes_;
    std::vector<PendingLoad> loads_;
    std::vector<PendingDestroy> destroys_;
    std::map<int, std::function<void()>> quitListeners_;
    int nextListenerId_ = 1;
    bool quitRequested_ = false;
    bool quitting_ = false;
    bool quitRaised_ = false;
};

}  // namespace engine
