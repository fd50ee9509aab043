// The SDL backend's one clock: events read while it waits for the next frame carry the moment they
// were read, in order, and the frame says which moment its input belongs to.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/GameObject.h"

namespace {

using engine::TouchPhase;

// A clock that moves only when the backend waits, and queues scripted SDL events at their moments.
class ScriptedClock : public engine::SdlClock {
public:
    static constexpr double kOrigin = 7.25;  // any origin: the backend counts from its own start
    struct Due {
        double at;  // backend seconds
        SDL_Event event;
    };
    explicit ScriptedClock(std::vector<Due> script) : script_(std::move(script)) {}
    double Now() override { return t_; }
    void Wait(double seconds) override {
        double until = t_ + seconds;
        if (next_ < script_.size()) until = std::min(until, std::max(t_, kOrigin + script_[next_].at));
        // Time always moves, if only by the smallest step a double can make at this origin.
        t_ = std::max(until, std::nextafter(t_, 1e300));
        while (next_ < script_.size() && kOrigin + script_[next_].at <= t_) SDL_PushEvent(&script_[next_++].event);
    }
    bool done() const { return next_ == script_.size(); }

private:
    std::vector<Due> script_;
    size_t next_ = 0;
    double t_ = kOrigin;
};

SDL_Event Key(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    // Real key events carry the key's place too; the lane keys go by it (a US keyboard's letters).
    if (key >= SDLK_a && key <= SDLK_z) e.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_a));
    return e;
}
SDL_Event MouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// What the game saw, frame by frame.
class InputLog : public engine::Component {
public:
    struct Frame {
        double frameTime;
        std::vector<engine::TouchEvent> events;
        std::vector<engine::Touch> touches;
    };
    std::vector<Frame> frames;
    std::atomic<int> updates{0};

protected:
    void Update() override {
        frames.push_back({engine::Input::frameTime(), engine::Input::touchEvents(), engine::Input::touches()});
        ++updates;
    }
};

class SdlTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // An offscreen 450×800 window (the viewport fills it), no sound device.
    std::unique_ptr<engine::SdlBackend> Open(std::unique_ptr<engine::SdlClock> clock) {
        engine::SdlOptions opt;
        opt.offscreen = true;
        opt.audio = false;
        auto b = std::make_unique<engine::SdlBackend>(opt);
        if (clock) b->SetClock(std::move(clock));
        EXPECT_TRUE(b->Open());
        return b;
    }
};

TEST_F(SdlTimingTest, EventsBetweenFramesKeepTheMomentsTheyArrived) {
    constexpr double kFrame = 1.0 / 60;
    // Frames read input at 0, 1/60 and 2/60 s. Between the first two, lane D goes down and up; between
    // the next two, lane F goes down, the mouse presses, F goes up, and D is pressed again.
    auto clock = std::make_unique<ScriptedClock>(std::vector<ScriptedClock::Due>{
        {0.0031, Key(true, SDLK_d)},
        {0.0094, Key(false, SDLK_d)},
        {0.0200, Key(true, SDLK_f)},
        {0.0250, MouseButton(true, 225, 400)},
        {0.0301, Key(false, SDLK_f)},
        {0.0302, Key(true, SDLK_d)},
    });
    auto* script = clock.get();
    auto backend = Open(std::move(clock));
    engine::Engine eng(std::move(backend));
    eng.targetFrameRate = 60;
    eng.laneKeyLine = 0.25f;
    auto* log = engine::GameObject::Create("Log")->AddComponent<InputLog>();
    for (int i = 0; i < 4; ++i) eng.Frame();
    ASSERT_TRUE(script->done());
    ASSERT_EQ(log->frames.size(), 4u);

    for (int i = 0; i < 4; ++i) EXPECT_NEAR(log->frames[static_cast<size_t>(i)].frameTime, i * kFrame, 1e-9) << "frame " << i;
    EXPECT_TRUE(log->frames[0].events.empty());

    struct Expect {
        int finger;
        TouchPhase phase;
        double time;
    };
    auto check = [](const std::vector<engine::TouchEvent>& got, const std::vector<Expect>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "event " << i);
            EXPECT_EQ(got[i].fingerId, want[i].finger);
            EXPECT_EQ(got[i].phase, want[i].phase);
            EXPECT_NEAR(got[i].time, want[i].time, 1e-9);
        }
    };
    // A tap inside one frame gives both its changes at their own moments, though the frame's touch
    // shows only its start (the end follows next frame, so no tap is lost).
    check(log->frames[1].events, {{90, TouchPhase::Began, 0.0031}, {90, TouchPhase::Ended, 0.0094}});
    // Lane keys and the mouse interleave by time; the lane key presses on the judge line.
    check(log->frames[2].events, {{91, TouchPhase::Began, 0.0200},
                                  {0, TouchPhase::Began, 0.0250},
                                  {91, TouchPhase::Ended, 0.0301},
                                  {90, TouchPhase::Began, 0.0302}});
    EXPECT_FLOAT_EQ(log->frames[2].events[0].position.y, 200.0f) << "a quarter of the 800-pixel viewport";
    EXPECT_FLOAT_EQ(log->frames[2].events[0].position.x, 168.75f) << "the centre of the second of four lanes";
    EXPECT_TRUE(log->frames[3].events.empty());

    // Each touch carries the moment of the phase it shows.
    auto touch = [&](size_t frame, int finger) {
        for (auto& t : log->frames[frame].touches)
            if (t.fingerId == finger) return t;
        ADD_FAILURE() << "no finger " << finger << " in frame " << frame;
        return engine::Touch{};
    };
    EXPECT_EQ(touch(1, 90).phase, TouchPhase::Began);
    EXPECT_NEAR(touch(1, 90).time, 0.0031, 1e-9);
    EXPECT_EQ(touch(2, 90).phase, TouchPhase::Ended);
    EXPECT_NEAR(touch(2, 90).time, 0.0094, 1e-9);
    EXPECT_NEAR(touch(2, 0).time, 0.0250, 1e-9);
    EXPECT_EQ(touch(3, 91).phase, TouchPhase::Ended);
    EXPECT_NEAR(touch(3, 91).time, 0.0301, 1e-9);
    EXPECT_EQ(touch(3, 90).phase, TouchPhase::Began) << "the second press of D, a frame after its first end";
    EXPECT_NEAR(touch(3, 90).time, 0.0302, 1e-9);
    EXPECT_EQ(touch(3, 0).phase, TouchPhase::Stationary);
    EXPECT_NEAR(touch(3, 0).time, 0.0250, 1e-9);
}

TEST_F(SdlTimingTest, TheRealClockStampsAPressWhileTheFrameWaits) {
    // A second thread presses a key halfway between two frames. Whatever the machine's load, the press
    // is stamped no earlier than it was pushed and no later than the frame that lists it; while the
    // backend waits for the next frame it is also read during the wait, which shows within a few tries
    // (a press that lands in the frame's own work is read when the next frame starts).
    auto owned = Open(nullptr);
    engine::SdlBackend* backend = owned.get();
    engine::Engine eng(std::move(owned));
    eng.targetFrameRate = 30;
    auto* log = engine::GameObject::Create("Log")->AddComponent<InputLog>();
    eng.Frame();
    bool promptSeen = false;
    for (int attempt = 0; attempt < 40 && !promptSeen; ++attempt) {
        size_t before = log->frames.size();
        double frameTime = log->frames.back().frameTime;
        double pushedAt = 0;
        std::thread presser([&] {
            while (backend->RealTime() < frameTime + 0.015) std::this_thread::yield();
            SDL_Event down = Key(attempt % 2 == 0, SDLK_j);
            pushedAt = backend->RealTime();
            SDL_PushEvent(&down);
        });
        // The press shows in one of the next frames (the thread may be late on a busy machine).
        while (log->frames.size() < before + 1 || log->frames.back().events.empty()) {
            eng.Frame();
            if (log->frames.size() > before + 200) break;
        }
        presser.join();
        const auto& f = log->frames.back();
        ASSERT_EQ(f.events.size(), 1u);
        double t = f.events[0].time;
        EXPECT_GE(t, pushedAt);
        EXPECT_LE(t, f.frameTime);
        // Read during the wait, well before the frame began (one read when the frame starts is
        // stamped only microseconds before its moment). How soon after the push is up to the
        // machine's scheduler, so it is not asserted.
        promptSeen = f.frameTime - t > 0.001;
    }
    EXPECT_TRUE(promptSeen) << "a press during the wait is stamped when it arrives, not at the next frame";
}

}  // namespace

namespace {

TEST_F(SdlTimingTest, PacingHoldsAnyFrameRateFromThirtyToTwoHundredForty) {
    for (int fps : {30, 50, 60, 144, 240}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        auto backend = Open(std::make_unique<ScriptedClock>(std::vector<ScriptedClock::Due>{}));
        ASSERT_FALSE(backend->vsync()) << "software drawing offscreen is paced, never synced";
        engine::Engine eng(std::move(backend));
        eng.targetFrameRate = fps;
        auto* log = engine::GameObject::Create("Log")->AddComponent<InputLog>();
        for (int i = 0; i < 12; ++i) eng.Frame();
        ASSERT_EQ(log->frames.size(), 12u);
        for (size_t i = 1; i < log->frames.size(); ++i)
            EXPECT_NEAR(log->frames[i].frameTime - log->frames[i - 1].frameTime, 1.0 / fps, 1e-9) << "frame " << i;
        EXPECT_NEAR(eng.unscaledDeltaTime, 1.0 / fps, 1e-6) << "the step is the time between the frames' input";
    }
}

}  // namespace

namespace {

// Work that takes time: each frame's update moves the scripted clock on by the next of its amounts.
class TimedWork : public engine::Component {
public:
    engine::SdlClock* clock = nullptr;
    std::vector<double> amounts;
    size_t next = 0;

protected:
    void Update() override {
        if (!amounts.empty()) static_cast<ScriptedClock*>(clock)->Wait(amounts[next++ % amounts.size()]);
    }
};

TEST_F(SdlTimingTest, PicturesKeepAnEvenPaceWhenTheFramesWorkDiffers) {
    // Without vertical sync a picture was shown the moment it was drawn, so frames of 2 ms and then
    // 9 ms of work put the presents 7 ms off their slots. They are shown at a fixed point of the slot.
    auto clock = std::make_unique<ScriptedClock>(std::vector<ScriptedClock::Due>{});
    auto* time = clock.get();
    auto backend = Open(std::move(clock));
    ASSERT_FALSE(backend->vsync());
    SDL_Event f3 = Key(true, SDLK_F3);  // the frame-time overlay: every frame draws and presents
    SDL_PushEvent(&f3);
    engine::Engine eng(std::move(backend));
    eng.targetFrameRate = 60;
    auto* work = engine::GameObject::Create("Work")->AddComponent<TimedWork>();
    work->clock = time;
    work->amounts = {0.002, 0.009, 0.004, 0.012};
    for (int i = 0; i < 40; ++i) eng.Frame();
    const engine::FrameStats& stats = eng.frameStats();
    ASSERT_GE(stats.frames(), 40);
    // The first picture comes before the pacing has a slot to place it in: of the 39 intervals, all
    // but that first one are exactly one slot.
    EXPECT_NEAR(stats.IntervalMs(0.0), 1000.0 / 60, 1e-3) << "shortest time between two presents";
    EXPECT_NEAR(stats.IntervalMs(0.97), 1000.0 / 60, 1e-3) << "38 of 39 intervals";
    EXPECT_LE(stats.overBudgetShare(), 1.0 / 39 + 1e-9);
}

}  // namespace
