// A steady frame builds its draw list without touching the heap: images, texts and sprites that move
// every frame keep their commands' storage from one frame to the next. Counts every operator new of
// this program.
#include <atomic>
#include <cstdlib>
#include <new>

#include "EngineFixture.h"
#include "engine/assets/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Text.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// These replacements pair malloc with free on purpose; optimised builds of GCC 12 misread the
// replaced operator delete as a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace engine;

class DrawAllocTest : public EngineTest {};

TEST_F(DrawAllocTest, MovingSceneBuildsItsListWithoutAllocating) {
    GameObject::Create("Cam")->AddComponent<Camera>();
    auto* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    auto sprite = SpriteOfTexture(Texture::Create("t", 8, 8, 0xFFFFFFFF));
    std::vector<RectTransform*> moving;
    for (int i = 0; i < 40; ++i) {
        auto* panel = GameObject::CreateUI("A rather long panel name " + std::to_string(i), &canvas->transform());
        moving.push_back(panel->rectTransform());
        auto* img = GameObject::CreateUI("An image with a name past the small-string size", &panel->transform());
        img->AddComponent<Image>()->sprite = sprite;
        auto* txt = GameObject::CreateUI("A text with a name past the small-string size", &panel->transform());
        txt->AddComponent<Text>()->SetText("A score line long enough to live on the heap " + std::to_string(i));
        GameObject::Create("A world sprite with a long enough name")->AddComponent<SpriteRenderer>()->sprite = sprite;
    }
    auto step = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            for (RectTransform* rt : moving) rt->anchoredPosition.y += 1;
            eng->Frame();
        }
    };
    step(3);
    size_t commands = eng->lastDrawList().commands.size();
    long before = g_allocations.load();
    step(10);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(eng->lastDrawList().commands.size(), commands);
    EXPECT_GE(commands, 120u);
}
