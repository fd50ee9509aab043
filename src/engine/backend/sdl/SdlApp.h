#pragma once
// What the `tiles` executable needs from the SDL backend, without including SDL itself.
//
//   engine::SdlOptions opt;              // window size, fullscreen, screenshot, gallery
//   auto backend = engine::CreateSdlBackend(opt);   // null when SDL cannot start (logged)
//   engine::Engine eng(std::move(backend));
//   if (gallery) engine::StartGallery(eng, opt);    // instead of booting the game
#include <memory>
#include <string>

namespace engine {

class Backend;
class Engine;

struct SdlOptions {
    std::string title = "Tiles";
    // The window's size in points; the game's 9:16 viewport is letterboxed inside it.
    int windowWidth = 450, windowHeight = 800;
    bool fullscreen = false;
    // Draw without the graphics card (always so with the offscreen video driver).
    bool software = false;
    // Render with SDL's offscreen video driver (no display needed); set by a screenshot.
    bool offscreen = false;
    // Writes the viewport of frame `screenshotFrame` to this PNG and asks the game to quit. With the
    // gallery, one picture per template: FILE-<nn>-<template>.png beside the given name.
    std::string screenshotPath;
    int screenshotFrame = 10;
    bool audio = true;
    // Present with the display's refresh when the renderer offers it (never with software drawing,
    // which is paced to the target frame rate).
    bool vsync = true;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The gallery shows each template this long (seconds) unless a key or click moves on.
    float galleryInterval = 3;
};

// Opens the window (or offscreen surface), renderer and audio device. Null when SDL cannot start.
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options);

// Shows the templates of the built-in resources one after another (Space, Right or a click: next;
// Left: back; Escape: quit). With a screenshot path, pictures every template once and quits.
void StartGallery(Engine& engine, const SdlOptions& options);

// Writes the last presented frame of an SDL backend to a PNG; false when the backend is not SDL's or
// the file cannot be written.
bool SaveScreenshot(Backend& backend, const std::string& path);

}  // namespace engine
