// Playing animations must not allocate in their per-frame step: a screen full of tweens would
// otherwise churn the heap every frame. Counts every operator new of this program.
#include <atomic>
#include <cstdlib>
#include <new>

#include "UiTestUtil.h"
#include "engine/core/Transform.h"
#include "ui/anim/AnchoredPositionTween.h"
#include "ui/anim/Pos2DTrackTween.h"
#include "ui/anim/Pos2DTrackTweenMix.h"
#include "ui/anim/Rot3DTrackTween.h"
#include "ui/anim/RotateAnim.h"
#include "ui/anim/ScaleTween.h"
#include "ui/anim/ScaleXTween.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow forms are replaced too: left to the runtime (a sanitizer's, say) they would hand out
// memory that the replaced operator delete then frees with the wrong allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
// These replacements pair malloc with free on purpose; optimised builds of GCC 12 misread the
// replaced operator delete as a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace engine;
using namespace game;

class FrameAllocTest : public UiTest {
protected:
    long AllocationsOver(int frames) {
        long before = g_allocations.load();
        Frames(frames);
        return g_allocations.load() - before;
    }
};

TEST_F(FrameAllocTest, PlayingAnimationsDoNotAllocatePerFrame) {
    auto* holder = GameObject::Create("holder");
    Frames(3);
    long baseline = AllocationsOver(10);

    for (int i = 0; i < 20; ++i) {
        auto loopIt = [](ScriptAnimBase& a) {
            a.loop = true;
            a.pingPang = true;
            a.duration = 1;
        };
        Make<ScaleTween>(loopIt, &holder->transform())->Play();
        Make<ScaleXTween>(loopIt, &holder->transform())->Play();
        Make<Pos2DTrackTween>(loopIt, &holder->transform())->Play();
        Make<Rot3DTrackTween>(loopIt, &holder->transform())->Play();
        Make<RotateAnim>(loopIt, &holder->transform())->Play();
        auto* mix = Make<Pos2DTrackTweenMix>(
            [&](Pos2DTrackTweenMix& m) {
                loopIt(m);
                m.mixDatas.resize(3);
            },
            &holder->transform());
        mix->Play();
        auto* ui = GameObject::CreateUI("rect", &holder->transform());
        ui->AddComponent<AnchoredPositionTween>()->Play();
    }
    Frames(3);
    EXPECT_EQ(AllocationsOver(10), baseline);
}
