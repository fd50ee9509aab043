#include "engine/backend/sdl/SoftwareBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {
// x / 255 rounded, for x up to 255 × 255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One pixel of a source with straight alpha `a` over the destination. Two channels at a time in one
// word, each divided by 255 with rounding; the frame itself is always opaque.
inline uint32_t Over(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t ia = 255 - a;
    uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * ia + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return rb | (g << 8) | 0xFF000000u;
}

#if defined(__SSE2__)
// Four source pixels over four of the frame, each with its own alpha in `a` (one per 32-bit lane, 0..255);
// the same rounding as Over, so results match exactly.
inline __m128i Over4(__m128i sp, __m128i dp, __m128i a) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    __m128i aLo = _mm_unpacklo_epi32(a, a), aHi = _mm_unpackhi_epi32(a, a);
    __m128i blend[2];
    for (int h = 0; h < 2; ++h) {
        __m128i av = h ? aHi : aLo;
        __m128i sv = h ? _mm_unpackhi_epi8(sp, zero) : _mm_unpacklo_epi8(sp, zero);
        __m128i dv = h ? _mm_unpackhi_epi8(dp, zero) : _mm_unpacklo_epi8(dp, zero);
        __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(sv, av), _mm_mullo_epi16(dv, _mm_sub_epi16(full, av))), half);
        blend[h] = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    }
    return _mm_or_si128(_mm_packus_epi16(blend[0], blend[1]), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

// A row of sources over a row of the frame.
void BlendRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Most of an image is either see-through or solid (the inside of a tile, the empty sky around
        // the stars): those pixels are skipped or copied, which gives exactly what blending would.
        const __m128i alpha = _mm_and_si128(sp, opaque);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
            continue;
        }
        __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4(sp, dp, _mm_srli_epi32(sp, 24)));
    }
#endif
    for (; i < n; ++i) {
        uint32_t p = s[i], a = p >> 24;
        if (a == 255) d[i] = p;
        else if (a != 0) d[i] = Over(p, d[i], a);
    }
}

// A row of the frame under one translucent colour (`colour` opaque, in the frame's layout).
void FillRow(uint32_t* d, int n, uint32_t colour, uint32_t a) {
    int i = 0;
#if defined(__SSE2__)
    // The colour's share is worked out once; the same rounding as Over, so results match exactly.
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i share = _mm_add_epi16(_mm_mullo_epi16(c16, _mm_set1_epi16(static_cast<short>(a))), _mm_set1_epi16(128));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), ia), share);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), ia), share);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i) d[i] = Over(colour, d[i], a);
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) { return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE; }

SDL_Rect Bounds(const SDL_Surface* s) { return {0, 0, s->w, s->h}; }
}  // namespace

bool CanBlendInto(const SDL_Surface* t) {
    if (!t || !t->format || t->format->BytesPerPixel != 4) return false;
    switch (t->format->format) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888: return true;
        default: return false;
    }
}

Uint32 SourceFormatFor(const SDL_Surface* t) {
    Uint32 f = t->format->format;
    return (f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_BGR888) ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

void BlendSurface(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, int x, int y, bool opaque) {
    SDL_Rect area{x, y, src->w, src->h}, c, r;
    if (!Intersect(clip, Bounds(target), c) || !Intersect(area, c, r)) return;
    for (int row = r.y; row < r.y + r.h; ++row) {
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + row * target->pitch) + r.x;
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (row - y) * src->pitch) + (r.x - x);
        if (opaque) std::memcpy(d, s, static_cast<size_t>(r.w) * 4);
        else BlendRow(d, s, r.w);
    }
}

AlphaRuns FindAlphaRuns(const SDL_Surface* src) {
    // Stretches shorter than this are cheaper to blend than to jump over.
    constexpr int kMinRun = 8;
    AlphaRuns out;
    out.rowStart.reserve(static_cast<size_t>(src->h) + 1);
    for (int row = 0; row < src->h; ++row) {
        out.rowStart.push_back(static_cast<int>(out.runs.size()));
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + row * src->pitch);
        size_t first = out.runs.size();
        auto add = [&](int begin, int end, bool solid) {
            if (out.runs.size() > first && out.runs.back().end == begin && out.runs.back().solid == solid) out.runs.back().end = end;
            else out.runs.push_back({begin, end, solid});
        };
        for (int i = 0; i < src->w;) {
            const uint32_t a = s[i] >> 24;
            int j = i + 1;
            if (a == 0 || a == 255)
                while (j < src->w && (s[j] >> 24) == a) ++j;
            else
                while (j < src->w && (s[j] >> 24) != 0 && (s[j] >> 24) != 255) ++j;
            const bool longRun = j - i >= kMinRun;
            if (a == 255 && longRun) add(i, j, true);
            else if (a != 0 || !longRun) add(i, j, false);
            i = j;
        }
        // A row ending in a short see-through stretch leaves nothing to blend there.
        while (out.runs.size() > first && !out.runs.back().solid) {
            AlphaRuns::Run& last = out.runs.back();
            while (last.end > last.begin && (s[last.end - 1] >> 24) == 0) --last.end;
            if (last.end > last.begin) break;
            out.runs.pop_back();
        }
    }
    out.rowStart.push_back(static_cast<int>(out.runs.size()));
    return out;
}

void BlendSurfaceRuns(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, const AlphaRuns& runs, int x, int y) {
    SDL_Rect area{x, y, src->w, src->h}, c, r;
    if (!Intersect(clip, Bounds(target), c) || !Intersect(area, c, r)) return;
    if (runs.rowStart.size() != static_cast<size_t>(src->h) + 1) return BlendSurface(target, clip, src, x, y, false);
    const int x0 = r.x - x, x1 = x0 + r.w;  // the source columns in view
    for (int row = r.y; row < r.y + r.h; ++row) {
        const int sy = row - y;
        // Both start at the first column in view.
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + row * target->pitch) + r.x;
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + sy * src->pitch) + x0;
        for (int k = runs.rowStart[static_cast<size_t>(sy)], e = runs.rowStart[static_cast<size_t>(sy) + 1]; k < e; ++k) {
            const AlphaRuns::Run& run = runs.runs[static_cast<size_t>(k)];
            if (run.begin >= x1) break;
            const int b = std::max(run.begin, x0), n = std::min(run.end, x1) - b;
            if (n <= 0) continue;
            if (run.solid) std::memcpy(d + (b - x0), s + (b - x0), static_cast<size_t>(n) * 4);
            else BlendRow(d + (b - x0), s + (b - x0), n);
        }
    }
}

void BlendTinted(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* mask, int x, int y, SDL_Color tint) {
    SDL_Rect area{x, y, mask->w, mask->h}, c, r;
    if (!Intersect(clip, Bounds(target), c) || !Intersect(area, c, r)) return;
    const uint32_t colour = SDL_MapRGBA(target->format, tint.r, tint.g, tint.b, 255) | 0xFF000000u;
    for (int row = r.y; row < r.y + r.h; ++row) {
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + row * target->pitch) + r.x;
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mask->pixels) + (row - y) * mask->pitch) + (r.x - x);
        for (int i = 0; i < r.w; ++i) {
            uint32_t a = Div255((s[i] >> 24) * tint.a);
            if (a == 255) d[i] = colour;
            else if (a != 0) d[i] = Over(colour, d[i], a);
        }
    }
}

void FillBlend(SDL_Surface* target, const SDL_Rect& clip, const SDL_Rect& rect, SDL_Color color) {
    FillBlendPixel(target, clip, rect, SDL_MapRGBA(target->format, color.r, color.g, color.b, 255), color.a);
}

void FillBlendPixel(SDL_Surface* target, const SDL_Rect& clip, const SDL_Rect& rect, uint32_t pixel, uint32_t alpha) {
    SDL_Rect c, r;
    if (alpha == 0 || !Intersect(clip, Bounds(target), c) || !Intersect(rect, c, r)) return;
    const uint32_t colour = pixel | 0xFF000000u;
    if (alpha >= 255) {
        SDL_FillRect(target, &r, colour);
        return;
    }
    for (int row = r.y; row < r.y + r.h; ++row)
        FillRow(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + row * target->pitch) + r.x, r.w, colour, alpha);
}

}  // namespace engine

namespace engine {

void BlendParallelogram(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, SDL_FPoint o, SDL_FPoint r,
                        SDL_FPoint u, bool opaque) {
    const float det = r.x * u.y - r.y * u.x;
    if (std::fabs(det) < 1e-6f || src->w <= 0 || src->h <= 0) return;
    float xs[4] = {o.x, o.x + r.x, o.x + u.x, o.x + r.x + u.x}, ys[4] = {o.y, o.y + r.y, o.y + u.y, o.y + r.y + u.y};
    SDL_Rect box{static_cast<int>(std::floor(*std::min_element(xs, xs + 4))), static_cast<int>(std::floor(*std::min_element(ys, ys + 4))), 0, 0};
    box.w = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))) - box.x;
    box.h = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))) - box.y;
    SDL_Rect c, area;
    if (!Intersect(clip, Bounds(target), c) || !Intersect(box, c, area)) return;
    // The inverse map: (s, t) from a pixel centre, stepping by constant amounts along a row.
    const float is_x = u.y / det, is_y = -u.x / det, it_x = -r.y / det, it_y = r.x / det;
    const float sw = static_cast<float>(src->w), sh = static_cast<float>(src->h);
    // The pixels of a row whose centres lie inside: where 0 <= s < 1 and 0 <= t < 1.
    auto span = [](float v0, float dv, float& lo, float& hi) {
        if (dv == 0) {
            if (v0 < 0 || v0 >= 1) hi = lo - 1;
            return;
        }
        float a = (0 - v0) / dv, b = (1 - v0) / dv;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    // Rows are measured from the box, not from the clipped area, and each pixel's (s, t) is computed
    // rather than stepped: a pixel gets the same colour whatever part of the image is being drawn.
    for (int y = area.y; y < area.y + area.h; ++y) {
        float py = static_cast<float>(y) + 0.5f - o.y;
        float px = static_cast<float>(box.x) + 0.5f - o.x;
        float s0 = px * is_x + py * is_y, t0 = px * it_x + py * it_y;
        float lo = 0, hi = static_cast<float>(box.w);
        span(s0, is_x, lo, hi);
        span(t0, it_x, lo, hi);
        int first = std::max(area.x - box.x, static_cast<int>(std::ceil(lo)));
        int last = std::min(area.x + area.w - box.x, static_cast<int>(std::ceil(hi)));
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch) + box.x;
        for (int x = first; x < last; ++x) {
            const float s = s0 + is_x * static_cast<float>(x), t = t0 + it_x * static_cast<float>(x);
            int sx = std::clamp(static_cast<int>(s * sw), 0, src->w - 1);
            int sy = std::clamp(static_cast<int>((1 - t) * sh), 0, src->h - 1);
            uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + sy * src->pitch)[sx];
            uint32_t a = p >> 24;
            if (opaque || a == 255) d[x] = p;
            else if (a != 0) d[x] = Over(p, d[x], a);
        }
    }
}

}  // namespace engine

namespace engine {

void BlendSurfaceFaded(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* src, int x, int y, uint32_t alpha) {
    if (alpha >= 255) return BlendSurface(target, clip, src, x, y, false);
    SDL_Rect area{x, y, src->w, src->h}, c, r;
    if (alpha == 0 || !Intersect(clip, Bounds(target), c) || !Intersect(area, c, r)) return;
    for (int row = r.y; row < r.y + r.h; ++row) {
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + row * target->pitch) + r.x;
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (row - y) * src->pitch) + (r.x - x);
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), fade = _mm_set1_epi32(static_cast<int>(alpha)), half = _mm_set1_epi32(128);
        for (; i + 4 <= r.w; i += 4) {
            __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // Each pixel's alpha under the fade (a product under 2^16, so 16-bit multiplies suffice),
            // divided by 255 with rounding as Div255 does.
            __m128i a = _mm_add_epi32(_mm_mullo_epi16(_mm_srli_epi32(sp, 24), fade), half);
            a = _mm_srli_epi32(_mm_add_epi32(a, _mm_srli_epi32(a, 8)), 8);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
            __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4(sp, dp, a));
        }
#endif
        for (; i < r.w; ++i) {
            const uint32_t a = FadedAlpha(s[i] >> 24, alpha);
            if (a != 0) d[i] = Over(s[i], d[i], a);
        }
    }
}

}  // namespace engine
