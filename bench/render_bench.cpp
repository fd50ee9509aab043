// A busy frame drawn by the software renderer: 200 textured images (some turned, sliced or filled)
// and 20 texts on a 720×1280 viewport. Target: under 4 ms a frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/Text.h"

namespace {

// Builds a canvas of images and texts on a headless engine, then draws the resulting command list
// into an in-memory SDL surface. The engine's frame produces the list, the backend keeps it as the
// presented one, and the renderer turns it into pixels. One benchmark redraws a single list to
// time drawing alone; the other runs a new engine frame before each draw.
struct Scene {
    std::unique_ptr<engine::Engine> eng;
    engine::HeadlessBackend* backend = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;

    Scene() {
        auto b = std::make_unique<engine::HeadlessBackend>();
        // The raw pointer is taken before ownership moves to the engine; it stays usable only as
        // long as the engine lives.
        backend = b.get();
        eng = std::make_unique<engine::Engine>(std::move(b));
        auto* canvas = engine::GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto tile = engine::SpriteOfTexture(engine::Texture::Create("tile", 64, 64, 0xC0E0FFFF));
        auto frame = engine::SpriteOfTexture(engine::Texture::Create("frame", 32, 32, 0xFFFFFFFF));
        // Borders of 8 on a 32-pixel texture leave a 16-pixel middle for the sliced images to
        // stretch.
        for (float& edge : frame->border) edge = 8;
        for (int i = 0; i < 200; ++i) {
            auto* go = engine::GameObject::CreateUI("Img" + std::to_string(i), &canvas->transform());
            // The multipliers scatter images over x from -320 to 319 and y from -600 to 599. Image
            // 20 lands at x = 740 % 640 - 320 = -220 and y = 1060 % 1200 - 600 = 460.
            go->rectTransform()->anchoredPosition = {static_cast<float>((i * 37) % 640) - 320.0f, static_cast<float>((i * 53) % 1200) - 600.0f};
            go->rectTransform()->sizeDelta = {90, 90};
            auto* img = go->AddComponent<engine::Image>();
            img->sprite = i % 10 == 0 ? frame : tile;
            img->SetColor({1, 1, 1, i % 3 == 0 ? 0.6f : 1.0f});
            // Remainders 0 and 5 give 20 sliced and 20 filled images; the other 160 keep the
            // default type. Tilt and alpha follow their own remainders, so the cases mix: image
            // 105 is filled, tilted and translucent.
            if (i % 10 == 0) img->type = engine::Image::Type::Sliced;
            if (i % 10 == 5) {
                img->type = engine::Image::Type::Filled;
                img->SetFillAmount(0.6f);
            }
            if (i % 7 == 0) go->transform().SetLocalEulerAngles({0, 0, 15});
        }
        for (int i = 0; i < 20; ++i) {
            auto* go = engine::GameObject::CreateUI("Txt" + std::to_string(i), &canvas->transform());
            go->rectTransform()->anchoredPosition = {0, static_cast<float>(i) * 60.0f - 600.0f};
            go->rectTransform()->sizeDelta = {600, 50};
            auto* t = go->AddComponent<engine::Text>();
            t->SetText("Score " + std::to_string(1000 * i));
            t->fontSize = 32;
        }
        // One frame must run here so the backend has a list to present; BM_SoftwareFrame never
        // runs another.
        eng->Frame();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<engine::SdlRenderer>(sdl, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", surface);
    }
    ~Scene() {
        // The wrapper goes first because it draws through the SDL renderer, which in turn draws
        // into the surface. SDL's software renderer does not own that surface, so it is freed
        // separately afterwards.
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        eng.reset();
    }
};

// Drawing one frame's list (textures and texts already made, as in a running game).
void BM_SoftwareFrame(benchmark::State& state) {
    Scene s;
    const engine::DrawList& list = s.backend->presented();
    // An untimed draw takes the first-use work, so the loop measures repeat draws only.
    s.renderer->Render(list, SDL_Rect{0, 0, 720, 1280});
    for (auto _ : state) {
        s.renderer->Render(list, SDL_Rect{0, 0, 720, 1280});
        // Makes the compiler treat the written pixels as used, so the drawing is not optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

// The whole frame: the engine's update and render pass building the list, then drawing it.
void BM_EngineFrameAndDraw(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.eng->Frame();
        // The list is fetched again after each frame, so the draw uses what that frame has just
        // built.
        s.renderer->Render(s.backend->presented(), SDL_Rect{0, 0, 720, 1280});
    }
}
BENCHMARK(BM_EngineFrameAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
