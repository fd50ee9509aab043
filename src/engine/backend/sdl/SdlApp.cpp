/*
 * Lets callers that hold only the abstract Backend open an SDL one, run the gallery on it and save
 * pictures, casting down where SDL is needed.
 */
#include "engine/backend/sdl/SdlApp.h"

#include "engine/backend/sdl/Gallery.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options) {
    SdlOptions opt = options;
    if (!opt.screenshotPath.empty()) {
        // Pictures are the size the game was made for, drawn without a display.
        opt.offscreen = true;
        // FitViewport gets min(720 / 9, 1280 / 16) = 80 here, so the viewport fills the window
        // without bars.
        opt.windowWidth = 720;
        opt.windowHeight = 1280;
        opt.fullscreen = false;
    }
    auto backend = std::make_unique<SdlBackend>(opt);
    // On failure the destructor releases whatever Open had already started.
    if (!backend->Open()) return nullptr;
    return backend;
}

void StartGallery(Engine& engine, const SdlOptions& options) {
    GameObject* go = GameObject::Create("Gallery");
    go->DontDestroyOnLoad();
    auto* gallery = go->AddComponent<Gallery>();
    gallery->interval = options.galleryInterval;
    // With another backend the gallery keeps its null backend and empty screenshot path.
    if (auto* sdl = dynamic_cast<SdlBackend*>(&engine.backend())) {
        gallery->backend = sdl;
        // The gallery takes the pictures itself, one per template.
        gallery->screenshotPath = options.screenshotPath;
        sdl->TakeOverScreenshots();
    }
}

bool SaveScreenshot(Backend& backend, const std::string& path) {
    auto* sdl = dynamic_cast<SdlBackend*>(&backend);
    return sdl && sdl->SaveScreenshot(path);
}

}  // namespace engine
