// The engine's frame. Everything the game does happens inside Frame(), in this order:
//
//  1. input: the backend writes the frame's touches, keys and window events, then the clock advances
//     (and the headless audio device moves its sources, so positions read this frame are this frame's);
//  2. scene loads asked in an earlier frame complete (a load never completes in the frame that asked);
//  3. Start of every active component that has not started yet;
//  4. Update of every active component in creation order (the root drives the services here);
//  5. routines resume, then delayed calls run (both see this frame's Update results);
//  6. LateUpdate (followers and cameras read final positions);
//  7. the render pass collects the draw list in hierarchy order and the backend presents it;
//  8. objects destroyed during the frame are removed (so nothing vanishes halfway through a frame).
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphic.h"

namespace engine {

Engine::Engine(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    assert(backend_);
    s_current = this;
    dontDestroy_ = std::make_unique<Scene>("DontDestroyOnLoad");
    activeOwned_ = std::make_unique<Scene>("Boot");
    active_ = activeOwned_.get();
    backend_->Init(*this);
}

Engine::~Engine() {
    s_current = this;
    RaiseQuit();
    DestroyAllScenes();
    backend_->Shutdown(*this);
    routines_.clear();
    s_current = nullptr;
}

bool Engine::Frame() {
    s_current = this;
    // Work is the wall time the frame takes on this thread, whatever clock the backend keeps.
    const auto workStart = std::chrono::steady_clock::now();

    // 1. Input and time.
    input_.BeginFrame();
    input_.touchEvents.clear();
    input_.frameTime = -1;
    backend_->PollInput(input_, *this);
    FillTouchTimes();
    double dt = backend_->FrameDelta(*this);
    if (dt < 0) dt = 0;
    unscaledDeltaTime = static_cast<float>(dt);
    float clamped = std::min(unscaledDeltaTime, maximumDeltaTime);
    deltaTime = clamped * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDeltaTime;
    ++frameCount;
    backend_->AdvanceAudio(dt);

    // 2. Scene loads.
    CompleteSceneLoads();
    // 3. Start.
    StartComponents();
    // 4. Update.
    UpdateComponents(false);
    // 5. Routines and delayed calls.
    ResumeRoutines();
    RunInvokes();
    // 6. LateUpdate.
    UpdateComponents(true);
    // 7. Draw.
    RenderPass();
    backend_->Present(drawList_, *this);
    // 8. Deferred destruction.
    FlushDestroyed();

    // Waiting for the moment to present is not work.
    const double work = std::max(0.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - workStart).count() -
                                          backend_->presentWaitLastFrame());
    frameStats_.SetBudget(targetFrameRate > 0 ? 1.0 / targetFrameRate : 1.0 / 60.0);
    static const std::string noScene;
    frameStats_.Record(work, backend_->presentedLastFrame(), backend_->RealTime(), active_ ? active_->name() : noScene);
    backend_->Pace(*this);
    return !quitRequested_;
}

// A backend that stamps its input fills touchEvents and frameTime itself (the frame's moment is how
// it says so). For one that only reports the fingers' states, the frame's moment stands for every
// change, so the game reads both kinds the same way.
void Engine::FillTouchTimes() {
    if (input_.frameTime >= 0) return;
    input_.frameTime = backend_->RealTime();
    input_.touchEvents.clear();
    for (Touch& t : input_.touches) {
        if (t.time <= 0) t.time = input_.frameTime;
        if (t.phase != TouchPhase::Stationary) input_.touchEvents.push_back({t.fingerId, t.position, t.phase, t.time});
    }
}

void Engine::Run(int maxFrames) {
    for (int i = 0; maxFrames < 0 || i < maxFrames; ++i) {
        if (!Frame()) break;
    }
    RaiseQuit();
}

void Engine::RaiseQuit() {
    if (quitRaised_) return;
    quitRaised_ = true;
    quitting_ = true;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->gameObject()->activeInHierarchy()) c->OnApplicationQuit();
    auto listeners = quitListeners_;
    for (auto& [id, fn] : listeners) fn();
}

int Engine::AddQuitListener(std::function<void()> fn) {
    int id = nextListenerId_++;
    quitListeners_[id] = std::move(fn);
    return id;
}
void Engine::RemoveQuitListener(int id) { quitListeners_.erase(id); }

void Engine::RaiseFocus(bool focus) {
    focused = focus;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->isActiveAndEnabled()) c->OnApplicationFocus(focus);
}

void Engine::RaisePause(bool pause) {
    paused = pause;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->isActiveAndEnabled()) c->OnApplicationPause(pause);
}

// --- components --------------------------------------------------------------------------------

// A component that throws is logged and the frame goes on with the next one: one broken object must not
// take the whole game down. The no-throw path costs nothing.
template <class Fn>
void Engine::Guarded(Component* c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        Log::Error(std::string(hook) + " of " + c->gameObject()->name + " failed: " + ex.what());
    } catch (...) {
        Log::Error(std::string(hook) + " of " + c->gameObject()->name + " failed");
    }
}

void Engine::RegisterComponent(Component* c) {
    c->engine_ = this;
    c->engineIndex_ = components_.size();
    components_.push_back(c);
    ++unstarted_;
}

void Engine::UnregisterComponent(Component* c) {
    if (c->engineIndex_ < components_.size() && components_[c->engineIndex_] == c) {
        components_[c->engineIndex_] = nullptr;
        ++deadComponents_;
        if (!c->started_) --unstarted_;
    }
    c->engine_ = nullptr;
}

void Engine::StartComponents() {
    // Components added by a Start are started in the same pass. Most frames have nothing to start.
    if (unstarted_ == 0) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            --unstarted_;
            Guarded(c, "Start", [c] { c->Start(); });
        }
    }
}

void Engine::UpdateComponents(bool late) {
    // Components created during this step wait for the next frame (after their Start).
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c) continue;
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        if (late) Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
        else Guarded(c, "Update", [c] { c->Update(); });
    }
}

void Engine::CompactComponents() {
    size_t out = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        if (Component* c = components_[i]) {
            c->engineIndex_ = out;
            components_[out++] = c;
        }
    }
    components_.resize(out);
    deadComponents_ = 0;
}

// --- routines ----------------------------------------------------------------------------------

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return 0;
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.release();
    RoutineId id = nextRoutineId_++;
    routines_.push_back({Ref<Component>(owner), id, state});
    // Run at once up to the first wait, as a plain call would.
    RoutineEntry entry = routines_.back();
    if (ResumeOne(entry)) {
        // finished at once: leave it for the next sweep
    }
    return id;
}

std::shared_ptr<RoutineState> Engine::StartNestedRoutine(Routine::Handle h) {
    auto state = std::make_shared<RoutineState>();
    state->handle = h;
    Component* owner = resuming_ ? resuming_->owner.get() : nullptr;
    RoutineId id = nextRoutineId_++;
    routines_.push_back({Ref<Component>(owner), id, state});
    RoutineEntry entry = routines_.back();
    ResumeOne(entry);
    return state;
}

namespace detail {
std::shared_ptr<RoutineState> StartNested(Routine::Handle h) {
    return Engine::Current()->StartNestedRoutine(h);
}
}  // namespace detail

// Resumes a routine whose wait is over; returns true when it has finished.
bool Engine::ResumeOne(RoutineEntry& e) {
    auto& st = *e.state;
    if (st.finished || st.cancelled) return true;
    auto& promise = st.handle.promise();
    if (promise.ready && !promise.ready()) return false;
    promise.ready = nullptr;
    RoutineEntry* previous = resuming_;
    RoutineEntry copy = e;
    resuming_ = &copy;
    st.handle.resume();
    resuming_ = previous;
    if (st.handle.done()) {
        st.finished = true;
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Routine failed: ") + ex.what());
            } catch (...) {
                Log::Error("Routine failed");
            }
        }
        return true;
    }
    return false;
}

void Engine::ResumeRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry e = routines_[i];
        if (e.state->finished || e.state->cancelled) continue;
        // A routine whose owner is gone is dropped with it (its frame is destroyed, releasing its locals).
        if (!e.owner) {
            e.state->cancelled = true;
            continue;
        }
        ResumeOne(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& e) {
                                       return e.state->finished || e.state->cancelled || !e.owner;
                                   }),
                    routines_.end());
}

void Engine::StopRoutine(Component* owner, RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id && e.owner.get() == owner) e.state->cancelled = true;
}

void Engine::StopRoutines(Component* owner) {
    for (auto& e : routines_)
        if (e.owner.get() == owner) e.state->cancelled = true;
}

// --- delayed calls -------------------------------------------------------------------------------

void Engine::AddInvoke(Component* owner, std::function<void()> fn, float delay, std::string tag) {
    invokes_.push_back({Ref<Component>(owner), time + delay, std::move(fn), std::move(tag)});
}

void Engine::CancelInvokes(Component* owner, const std::string* tag) {
    for (auto& e : invokes_)
        if (e.owner.get() == owner && (!tag || e.tag == *tag)) e.fn = nullptr;
}

bool Engine::HasInvokes(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeEntry& e) { return e.fn && e.owner.get() == owner; });
}

void Engine::RunInvokes() {
    // Calls added by a call run in a later frame at the earliest.
    std::vector<InvokeEntry> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (!it->fn || !it->owner) {
            it = invokes_.erase(it);
        } else if (it->due <= time) {
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const InvokeEntry& a, const InvokeEntry& b) { return a.due < b.due; });
    for (auto& e : due)
        if (Component* owner = e.owner.get()) Guarded(owner, "Invoke", e.fn);
}

// --- scenes --------------------------------------------------------------------------------------

std::shared_ptr<AsyncOperation> Engine::QueueSceneLoad(const std::string& name, std::function<void()> onLoaded) {
    auto op = std::make_shared<AsyncOperation>();
    loads_.push_back({name, std::move(onLoaded), op, frameCount});
    return op;
}

void Engine::CompleteSceneLoads() {
    std::vector<PendingLoad> ready;
    for (auto it = loads_.begin(); it != loads_.end();) {
        if (it->askedFrame < frameCount && it->op->allowSceneActivation) {
            ready.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            it->op->progress = 0.9f;
            ++it;
        }
    }
    for (auto& load : ready) {
        auto builder = sceneBuilders.find(load.name);
        if (builder == sceneBuilders.end()) {
            Log::Error("Scene '" + load.name + "' couldn't be loaded because it has not been registered");
            load.op->isDone = true;
            load.op->progress = 1;
            continue;
        }
        // Everything of the old scene goes, in order; objects kept across loads live elsewhere.
        std::unique_ptr<Scene> old = std::move(activeOwned_);
        if (old) {
            while (!old->roots_.empty()) {
                GameObject* root = old->roots_.front().get();
                root->DestroyNow();
            }
        }
        activeOwned_ = std::make_unique<Scene>(load.name);
        active_ = activeOwned_.get();
        old.reset();
        builder->second(*active_);
        load.op->isDone = true;
        load.op->progress = 1;
        if (load.onLoaded) load.onLoaded();
        if (load.op->completed) load.op->completed();
        auto listeners = sceneLoadedListeners;
        for (auto& l : listeners) l(*active_);
    }
}

void Engine::DestroyAllScenes() {
    for (Scene* scene : {activeOwned_.get(), dontDestroy_.get()}) {
        if (!scene) continue;
        while (!scene->roots_.empty()) scene->roots_.front()->DestroyNow();
    }
}

// --- destruction ----------------------------------------------------------------------------------

void Engine::ScheduleDestroy(Object* obj, float delay) {
    if (!obj || obj->destroying_) return;
    if (delay <= 0) obj->destroying_ = true;
    destroys_.push_back({Ref<Object>(obj), time + delay});
}

void Engine::FlushDestroyed() {
    std::vector<PendingDestroy> now;
    for (auto it = destroys_.begin(); it != destroys_.end();) {
        if (it->due <= time || it->due <= time + 1e-6f) {
            now.push_back(std::move(*it));
            it = destroys_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : now) {
        Object* obj = d.obj.get();
        if (!obj) continue;
        if (auto* go = dynamic_cast<GameObject*>(obj)) {
            go->DestroyNow();
        } else if (auto* c = dynamic_cast<Component*>(obj)) {
            GameObject* owner = c->gameObject();
            owner->DestroyComponentNow(c);
        }
    }
    // Compact the schedule once a good share of it is holes.
    if (deadComponents_ > 64 && deadComponents_ * 4 > components_.size()) CompactComponents();
}

// --- render pass ------------------------------------------------------------------------------------

namespace {

// TILES_DRAW_DIFF=1 logs, for each frame whose picture changed, which commands differ from the last
// drawn list and in what: the way to find what keeps a still screen redrawing.
bool DrawDiffLogging() {
    static const bool on = [] {
        const char* v = std::getenv("TILES_DRAW_DIFF");
        return v && *v && std::string(v) != "0";
    }();
    return on;
}

std::string DescribeDifference(const DrawCommand& a, const DrawCommand& b) {
    std::string what;
    auto add = [&](const char* field) {
        if (!what.empty()) what += ',';
        what += field;
    };
    for (int i = 0; i < 4; ++i)
        if (a.corners[i].x != b.corners[i].x || a.corners[i].y != b.corners[i].y) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "corners(%g,%g->%g,%g)", b.corners[i].x, b.corners[i].y, a.corners[i].x, a.corners[i].y);
            add(buf);
            break;
        }
    if (a.kind != b.kind) add("kind");
    if (!(a.color == b.color)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "color(%g,%g,%g,%g->%g,%g,%g,%g)", b.color.r, b.color.g, b.color.b, b.color.a, a.color.r,
                      a.color.g, a.color.b, a.color.a);
        add(buf);
    }
    if (a.texture != b.texture) add("texture");
    if (a.uv.x != b.uv.x || a.uv.y != b.uv.y || a.uv.width != b.uv.width || a.uv.height != b.uv.height) add("uv");
    if (a.imageType != b.imageType || a.fillAmount != b.fillAmount || a.fillMethod != b.fillMethod ||
        a.fillOrigin != b.fillOrigin || a.fillClockwise != b.fillClockwise)
        add("fill");
    if (a.border[0].x != b.border[0].x || a.border[0].y != b.border[0].y || a.border[1].x != b.border[1].x ||
        a.border[1].y != b.border[1].y || a.borderScale != b.borderScale)
        add("border");
    if (a.text != b.text) add(("text(" + b.text + "->" + a.text + ")").c_str());
    if (a.fontSize != b.fontSize || a.alignment != b.alignment) add("font");
    return what;
}

void LogDrawDifferences(const DrawList& now, const DrawList& before, int frame) {
    std::string line = "Draw diff, frame " + std::to_string(frame) + ":";
    if (now.commands.size() != before.commands.size())
        line += " commands " + std::to_string(before.commands.size()) + "->" + std::to_string(now.commands.size()) + ";";
    if (!(now.clearColor == before.clearColor)) line += " clear colour;";
    int shown = 0;
    const size_t n = std::min(now.commands.size(), before.commands.size());
    for (size_t i = 0; i < n && shown < 12; ++i) {
        const DrawCommand &a = now.commands[i], &b = before.commands[i];
        if (a.SameDrawing(b)) continue;
        line += " [" + std::to_string(i) + "] " + a.objectPath + " " + DescribeDifference(a, b) + ";";
        ++shown;
    }
    Log::Info(line);
}

}  // namespace

void Engine::Collect(GameObject* go, int order, std::vector<DrawItem>& out) {
    if (!go->activeSelf()) return;
    const auto& comps = go->components();
    for (size_t i = 1; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->renderGroup_ && c->enabled()) order = c->renderGroup_->groupSortingOrder();
    }
    for (size_t i = 1; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->drawable_ && c->enabled()) out.push_back({order + c->drawable_->sortingOrder(), out.size(), c->drawable_, go});
    }
    for (auto& child : go->children()) Collect(child.get(), order, out);
}

void Engine::RenderPass() {
    drawList_.Clear();
    auto& items = drawItems_;
    items.clear();
    for (Scene* scene : {active_, dontDestroy_.get()})
        for (auto& root : scene->roots_) Collect(root.get(), 0, items);
    // Equal orders keep hierarchy order through the sequence number (a stable sort would allocate).
    // A steady frame collects what the frame before collected, in the same order: its sorted order
    // is kept rather than sorted again.
    const bool sameAsBefore = items.size() == collected_.size() &&
                              std::equal(items.begin(), items.end(), collected_.begin(), [](const DrawItem& a, const DrawItem& b) {
                                  return a.order == b.order && a.drawable == b.drawable && a.owner == b.owner;
                              });
    if (sameAsBefore) {
        items = sorted_;
    } else {
        collected_ = items;
        std::sort(items.begin(), items.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
        sorted_ = items;
    }
    drawOwners_.clear();
    {
        // Drawing reads layout and writes none.
        Transform::FixedLayoutScope fixedLayout;
        for (auto& item : items) {
            item.drawable->Draw(drawList_);
            while (drawOwners_.size() < drawList_.commands.size()) drawOwners_.push_back(item.owner);
        }
    }
    // Most frames of a menu draw what the frame before drew; the backend then need not draw at all.
    // The same pixels drawn by other objects (two alike windows swapping places) count as a change
    // too, so the list shown names what drew it.
    drawList_.changed = !drawList_.SameDrawing(shown_) || drawOwners_ != shownOwners_;
    if (drawList_.changed) {
        // Object paths name what drew each command, for tests, logs and the gallery. They are only
        // worked out for a list that changed: a steady frame's are those of the list it repeats.
        const std::string* ownerPath = nullptr;  // the path last worked out, for drawOwners_[its index]
        const GameObject* owner = nullptr;
        for (size_t i = 0; i < drawList_.commands.size(); ++i) {
            std::string& path = drawList_.commands[i].objectPath;
            if (!path.empty()) continue;  // named by its drawable
            if (ownerPath && drawOwners_[i] == owner) {
                path = *ownerPath;  // a particle system's many quads
            } else {
                WriteObjectPath(*drawOwners_[i], path);
                owner = drawOwners_[i];
            }
            ownerPath = &path;
        }
        if (DrawDiffLogging()) LogDrawDifferences(drawList_, shown_, frameCount);
        shown_ = drawList_;
        shownOwners_ = drawOwners_;
    }
    shown_.changed = drawList_.changed;
}

}  // namespace engine
