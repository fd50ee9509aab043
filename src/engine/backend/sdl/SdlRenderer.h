#pragma once
// Draws a frame's DrawList with an SDL_Renderer into a viewport: images (textures made once from each
// Texture's pixels and kept in its `gpu` slot, tinted by vertex colour), plain quads, and texts set in
// DejaVu Sans by SDL2_ttf (each distinct text is rendered once and kept while it is being drawn).
// Upright whole images are blitted; turned, sliced and filled ones go through triangle geometry.
//
// Without a graphics card (SDL's software renderer) upright cells (whole images, slices, the filled
// part of a bar) and texts are drawn straight into the target surface by SoftwareBlend, from copies
// already scaled and tinted to their size on screen and kept while they are drawn (turned ones are
// mapped from the tinted source): SDL's own software blending of translucent pixels is several times
// slower. Radial fills still go through SDL's geometry, flushed in order with the direct drawing.
// A whole frame whose leading layers stayed put (a battle's background under its moving tiles) starts
// from a kept picture of those layers, with what changed among them drawn again.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/SoftwareBlend.h"

#include "engine/render/DrawList.h"
#include "engine/render/QuadGeometry.h"

namespace engine {

class SdlRenderer {
public:
    // `renderer` is borrowed; `fontPath` is the TrueType font for texts. With a software renderer,
    // `target` (the surface it draws into) or `window` (whose surface it draws into) lets the renderer
    // draw directly; without either, everything goes through SDL.
    SdlRenderer(SDL_Renderer* renderer, std::string fontPath, SDL_Surface* target = nullptr, SDL_Window* window = nullptr);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the whole output black (the letterbox), the viewport with the list's clear colour, and
    // draws the list inside the viewport (viewport in output pixels, SDL's top-left origin). Without
    // `clear`, draws the list over what is there (an overlay).
    //
    // With `onlyChanges`, when drawing directly into a target that kept the last frame's pixels, only
    // the rectangles where the picture changed are drawn again: the old and new bounds of every
    // command that differs from the last frame's, each cleared and redrawn with every command clipped
    // to it. A frame that changed more than half of the viewport, or whose target, viewport or clear
    // colour changed, or that follows an overlay, is drawn whole. changedRects() says which was done.
    void Render(const DrawList& list, const SDL_Rect& viewport, bool clear = true, bool onlyChanges = false);
    // The output rectangles the last Render drew when it drew only the changes; null after a whole
    // frame (then the whole output is new).
    const std::vector<SDL_Rect>* changedRects() const { return partial_ ? &dirty_ : nullptr; }
    // How many leading commands the last Render took from the still picture (0: none).
    int stillLayers() const { return static_cast<int>(stillUsed_); }
    SDL_Renderer* sdl() const { return renderer_; }
    int cachedTexts() const { return static_cast<int>(texts_.size()); }
    // Open font faces (each holds its file open).
    int openFonts() const { return font_ ? 1 : 0; }
    bool drawsDirectly() const { return direct_ != nullptr; }

private:
    struct CachedText {
        SDL_Texture* texture = nullptr;  // through SDL
        SDL_Surface* surface = nullptr;  // direct drawing
        int width = 0, height = 0;
        int lastFrame = 0;
    };
    struct ScaledKey {
        const Texture* texture;
        int sx, sy, sw, sh, dw, dh;
        uint32_t rgba;
        bool operator==(const ScaledKey& o) const;
    };
    struct ScaledHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        std::weak_ptr<Texture> source;
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        bool uniform = false;      // every pixel the same (a flat colour layer)
        uint32_t pixel = 0;        // that pixel, alpha in the top byte
        AlphaRuns runs;            // for a translucent one that is not uniform
        int lastFrame = 0;
    };
    // Flat translucent layers over the same rectangle (the battle background's veils) are folded into
    // one pass over the pixels: the colour still to be laid over `rect` is k + d·m per channel.
    struct PendingFill {
        bool active = false;
        SDL_Rect rect{};
        float k[3]{};
        float m = 1;
    };

    SDL_Texture* TextureFor(const DrawCommand& cmd);
    void DrawQuad(const DrawCommand& cmd, const SDL_Rect& vp);
    void DrawText(const DrawCommand& cmd, const SDL_Rect& vp);
    TTF_Font* FontFor(int pixelSize);
    // The picture of a text command, made once and kept, and where its top left goes (output pixels);
    // null when the text draws nothing.
    CachedText* PrepareText(const DrawCommand& cmd, const SDL_Rect& vp, SDL_FPoint& at);
    // Output pixels a command can touch (empty when it draws nothing).
    SDL_Rect BoundsOf(const DrawCommand& cmd, const SDL_Rect& vp);
    // The rectangles to draw again for `list` after `kept_`, merged; false when the whole frame should
    // be drawn instead.
    bool FindChanges(const DrawList& list, const SDL_Rect& vp);
    // Draws commands [begin, end) of `list` (all of them by default).
    void DrawCommands(const DrawList& list, const SDL_Rect& vp, const SDL_Rect* only, size_t begin = 0, size_t end = SIZE_MAX);
    // A whole frame into the direct target: from the still picture when its commands still lead the
    // list (what changed among them drawn again), otherwise drawn whole, keeping a new still picture
    // when the frame before shows which leading commands stay put.
    void DrawWhole(const DrawList& list, const SDL_Rect& vp, SDL_Color clear);
    // Draws the list over the still picture; false when that picture cannot serve it.
    bool DrawOverStill(const DrawList& list, const SDL_Rect& vp, SDL_Color clear);
    // How many leading commands of `list` to keep a still picture of, judged against the last frame.
    size_t StillLength(const DrawList& list, const SDL_Rect& vp);
    void EvictUnused();
    // Direct drawing of one upright cell (output pixels) from a texture region (uv, bottom-left origin).
    void DrawCell(const DrawCommand& cmd, const SDL_FRect& dst, float u0, float v0, float u1, float v1, const SDL_Rect& vp);
    bool DrawCells(const DrawCommand& cmd, const SDL_Rect& vp);
    // Direct drawing of a turned or flipped cell: the parallelogram origin + s·right + t·up.
    void DrawTurnedCell(const DrawCommand& cmd, SDL_FPoint origin, SDL_FPoint right, SDL_FPoint up, float u0, float v0, float u1,
                        float v1, const SDL_Rect& vp);
    const Scaled* ScaledFor(const DrawCommand& cmd, const ScaledKey& key);
    // SDL's software renderer queues its drawing: it must be done before we touch the pixels.
    void SyncDirect();
    // A flat layer over `dst` (a pixel in the target's layout, its alpha in the top byte).
    void FillFlat(const SDL_Rect& dst, uint32_t pixel);
    void FlushFill();

    SDL_Renderer* renderer_;
    std::string fontPath_;
    SDL_Surface* target_;
    SDL_Window* window_;
    bool software_ = false;
    SDL_Surface* direct_ = nullptr;  // this frame's direct target, when there is one
    bool sdlPending_ = false;
    PendingFill fill_;
    SDL_Rect viewport_{};
    // Where drawing may land: the viewport, or the changed rectangle being drawn again.
    SDL_Rect clip_{};
    // The last frame drawn into the direct target and the bounds of its commands, to find what a
    // frame changed; `keptValid_` is false when the target's pixels are not that frame's.
    DrawList kept_;
    std::vector<SDL_Rect> keptBounds_, bounds_;
    bool keptValid_ = false;
    const SDL_Surface* keptSurface_ = nullptr;
    int keptW_ = 0, keptH_ = 0;
    SDL_Rect keptViewport_{};
    std::vector<SDL_Rect> dirty_;
    // The still picture: the whole target as drawn by `stillCommands_` alone (the frame's leading
    // commands that did not move, such as a background), kept so a frame whose moving part is large
    // starts from a copy of it instead of drawing those layers again.
    SDL_Surface* still_ = nullptr;
    std::vector<DrawCommand> stillCommands_;
    std::vector<SDL_Rect> stillBounds_;
    bool stillValid_ = false;
    size_t stillUsed_ = 0;
    const SDL_Surface* stillTarget_ = nullptr;
    SDL_Rect stillViewport_{};
    Color stillClear_{};
    PendingFill stillFill_;  // flat layers waiting to be folded where the picture was taken
    bool partial_ = false;
    bool fontFailed_ = false;
    // Lets textures made here outlive this renderer safely: they are only freed while it lives.
    std::shared_ptr<int> alive_;
    // One face for every text size: resized as needed instead of one open file per size.
    TTF_Font* font_ = nullptr;
    int fontSize_ = 0;
    std::map<std::string, CachedText> texts_;
    // Looked up for every image drawn in every frame: hashed.
    std::unordered_map<ScaledKey, Scaled, ScaledHash> scaled_;
    int frame_ = 0;
    QuadGeometry geometry_;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace engine
