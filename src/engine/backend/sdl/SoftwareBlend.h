#pragma once
// Straight pixel loops for drawing into a 32-bit surface on the CPU. SDL's software renderer blends
// translucent pixels several times slower than these, and the game's frames are full of translucent
// images, so without a graphics card the renderer draws upright images and texts with these.
// Sources are in the target's channel order with alpha in the top byte (SourceFormatFor).
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

// Where each row of a source image shows nothing, covers what is under it, or must be blended: made
// once for an image that is drawn many times, so the loops skip the see-through stretches without
// reading them and copy the solid ones whole. Short stretches stay inside a blended run (the blend
// loop handles any pixel exactly as a copy or a skip would).
struct AlphaRuns {
    struct Run {
        int begin, end;  // source pixels [begin, end) of the row
        bool solid;      // every pixel opaque: copied
    };
    std::vector<Run> runs;
    std::vector<int> rowStart;  // row r's runs are runs[rowStart[r] .. rowStart[r + 1])
};
AlphaRuns FindAlphaRuns(const SDL_Surface* src);

// True for the 32-bit layouts these loops handle (alpha or padding in the top byte).
bool CanBlendInto(const SDL_Surface* target);
// The pixel format sources must be converted to for `target`.
Uint32 SourceFormatFor(const SDL_Surface* target);

// Draws `src` with its top-left at (x, y), inside `clip`; `opaque` sources are copied.
void BlendSurface(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, int x, int y, bool opaque);
// The same picture as BlendSurface (not opaque), drawn by `runs` (FindAlphaRuns of `src`).
void BlendSurfaceRuns(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, const AlphaRuns& runs, int x, int y);
// Draws the alpha of `mask` (a white text) in colour `tint`.
void BlendTinted(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* mask, int x, int y, SDL_Color tint);
// Fills `rect` inside `clip` with `color`, blending when it is translucent.
void FillBlend(SDL_Surface* target, const SDL_Rect& clip, const SDL_Rect& rect, SDL_Color color);
// The same with a pixel already in the target's layout (its top byte ignored) and an alpha.
void FillBlendPixel(SDL_Surface* target, const SDL_Rect& clip, const SDL_Rect& rect, uint32_t pixel, uint32_t alpha);

}  // namespace engine

namespace engine {
// Draws `src` mapped onto the parallelogram origin + s·right + t·up (output pixels, s and t in 0..1;
// s runs along the source's rows, t from its bottom row up), sampling the nearest source pixel.
void BlendParallelogram(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, SDL_FPoint origin, SDL_FPoint right,
                        SDL_FPoint up, bool opaque);
}  // namespace engine

namespace engine {
// An alpha `a` under a fade of `alpha` (both 0..255), rounded as a copy with the fade baked into its
// tint rounds it.
inline uint32_t FadedAlpha(uint32_t a, uint32_t alpha) { return (a * alpha + 127) / 255; }
// Draws `src` as BlendSurface would draw a copy of it whose alpha had been faded by `alpha`, pixel for
// pixel, without the copy: an image fading in or out needs no new copy every frame.
void BlendSurfaceFaded(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, int x, int y, uint32_t alpha);
}  // namespace engine
