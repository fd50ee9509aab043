#pragma once
// Draws a frame's DrawList with an SDL_Renderer into a viewport: images (textures made once from each
// Texture's pixels and kept in its `gpu` slot, tinted by vertex colour), plain quads, and texts set in
// DejaVu Sans by SDL2_ttf (each distinct text is rendered once and kept while it is being drawn).
// Upright whole images are blitted; turned, sliced and filled ones go through triangle geometry.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/QuadGeometry.h"

namespace engine {

class SdlRenderer {
public:
    // `renderer` is borrowed; `fontPath` is the TrueType font for texts.
    SdlRenderer(SDL_Renderer* renderer, std::string fontPath);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the whole output black (the letterbox), the viewport with the list's clear colour, and
    // draws the list inside the viewport (viewport in output pixels, SDL's top-left origin).
    void Render(const DrawList& list, const SDL_Rect& viewport);
    SDL_Renderer* sdl() const { return renderer_; }
    int cachedTexts() const { return static_cast<int>(texts_.size()); }

private:
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int lastFrame = 0;
    };
    SDL_Texture* TextureFor(const DrawCommand& cmd);
    void DrawQuad(const DrawCommand& cmd, const SDL_Rect& vp);
    void DrawText(const DrawCommand& cmd, const SDL_Rect& vp);
    TTF_Font* FontFor(int pixelSize);
    void EvictTexts();

    SDL_Renderer* renderer_;
    std::string fontPath_;
    bool fontFailed_ = false;
    // Lets textures made here outlive this renderer safely: they are only freed while it lives.
    std::shared_ptr<int> alive_;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::string, CachedText> texts_;
    int frame_ = 0;
    QuadGeometry geometry_;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace engine
