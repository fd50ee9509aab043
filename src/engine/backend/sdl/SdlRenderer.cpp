#include "engine/backend/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "engine/assets/Texture.h"
#include "engine/backend/sdl/SoftwareBlend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// From this many pixels up, a translucent image is faded while it is drawn (see DrawCell).
constexpr int kFadeWhileDrawingArea = 128 * 128;
// What a Texture's `gpu` slot holds: the SDL texture and the renderer it belongs to.
struct GpuTexture {
    SDL_Renderer* owner = nullptr;
    SDL_Texture* texture = nullptr;
    std::weak_ptr<int> ownerAlive;
    ~GpuTexture() {
        if (texture && !ownerAlive.expired()) SDL_DestroyTexture(texture);
    }
};

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Viewport pixels (origin bottom left) to output pixels (origin top left).
SDL_FPoint ToOutput(Vector2 p, const SDL_Rect& vp) {
    return {static_cast<float>(vp.x) + p.x, static_cast<float>(vp.y + vp.h) - p.y};
}

// Overlapping or touching rectangles become one, so no pixel is drawn twice; many scattered ones
// (more than `most`) become their bounding box. Returns the area they cover.
long long MergeRects(std::vector<SDL_Rect>& rects, size_t most) {
    if (rects.size() > most) {
        SDL_Rect all = rects.front();
        for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
        rects.assign(1, all);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < rects.size() && !merged; ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const SDL_Rect grown{rects[a].x - 1, rects[a].y - 1, rects[a].w + 2, rects[a].h + 2};
                if (!SDL_HasIntersection(&grown, &rects[b])) continue;
                SDL_UnionRect(&rects[a], &rects[b], &rects[a]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
                break;
            }
    }
    long long area = 0;
    for (const SDL_Rect& r : rects) area += static_cast<long long>(r.w) * r.h;
    return area;
}

long long Area(const SDL_Rect& r) { return static_cast<long long>(std::max(r.w, 0)) * std::max(r.h, 0); }

// Pairs `now` with `before` in order: commands drawing the same are matched one to one, and between
// matches lie the stretches that came, went or changed (now [i0, i1), before [j0, j1)), each handed
// to `gap`, which returns false to stop there. After a change the walk looks a few dozen commands
// ahead on both sides for the next match (particles born and gone shift the rest of the list). The
// walk stops at the end of either list; returns where it stopped in each and whether it found its
// way through every change.
struct Walk {
    size_t i = 0, j = 0;
    bool lost = false;
};
template <typename Gap>
Walk Align(const std::vector<DrawCommand>& now, const std::vector<DrawCommand>& before, Gap gap) {
    constexpr size_t kLookAhead = 48;
    Walk w;
    const size_t n = now.size(), m = before.size();
    while (w.i < n && w.j < m) {
        if (now[w.i].SameDrawing(before[w.j])) {
            ++w.i, ++w.j;
            continue;
        }
        bool found = false;
        for (size_t t = 1; t <= 2 * kLookAhead && !found; ++t)
            for (size_t di = t > kLookAhead ? t - kLookAhead : 0; di <= std::min(t, kLookAhead); ++di) {
                const size_t dj = t - di;
                if (w.i + di >= n || w.j + dj >= m || !now[w.i + di].SameDrawing(before[w.j + dj])) continue;
                if (!gap(w.i, w.i + di, w.j, w.j + dj)) return w;
                w.i += di, w.j += dj;
                found = true;
                break;
            }
        if (!found) {
            w.lost = true;
            return w;
        }
    }
    return w;
}

SDL_Rect Snap(const SDL_FRect& f) {
    SDL_Rect r{static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)), 0, 0};
    r.w = static_cast<int>(std::lround(f.x + f.w)) - r.x;
    r.h = static_cast<int>(std::lround(f.y + f.h)) - r.y;
    return r;
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string fontPath, SDL_Surface* target, SDL_Window* window)
    : renderer_(renderer), fontPath_(std::move(fontPath)), target_(target), window_(window), alive_(std::make_shared<int>(0)) {
    if (!TTF_WasInit() && TTF_Init() != 0) Log::Error(std::string("Text drawing is off: ") + TTF_GetError());
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, t] : texts_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        SDL_FreeSurface(t.surface);
    }
    for (auto& [key, s] : scaled_) SDL_FreeSurface(s.surface);
    SDL_FreeSurface(still_);
    if (font_) TTF_CloseFont(font_);
    alive_.reset();
}

bool SdlRenderer::ScaledKey::operator==(const ScaledKey& o) const {
    return std::tie(texture, sx, sy, sw, sh, dw, dh, rgba) == std::tie(o.texture, o.sx, o.sy, o.sw, o.sh, o.dw, o.dh, o.rgba);
}

size_t SdlRenderer::ScaledHash::operator()(const ScaledKey& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.texture);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, static_cast<int>(k.rgba)}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull + (h >> 29);
    return static_cast<size_t>(h);
}

SDL_Texture* SdlRenderer::TextureFor(const DrawCommand& cmd) {
    Texture* tex = cmd.texture.get();
    if (!tex || tex->width <= 0 || tex->height <= 0 ||
        tex->pixels.size() < static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4)
        return nullptr;
    if (auto* gpu = static_cast<GpuTexture*>(tex->gpu.get()); gpu && gpu->owner == renderer_ && !gpu->ownerAlive.expired())
        return gpu->texture;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex->width, tex->height);
    if (!t) {
        Log::Error("Texture " + tex->name + " could not be made: " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, tex->pixels.data(), tex->width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto gpu = std::make_shared<GpuTexture>();
    gpu->owner = renderer_;
    gpu->texture = t;
    gpu->ownerAlive = alive_;
    tex->gpu = gpu;
    return t;
}

void SdlRenderer::Render(const DrawList& list, const SDL_Rect& viewport, bool clearFirst, bool onlyChanges) {
    if (clearFirst) ++frame_;
    viewport_ = viewport;
    clip_ = viewport;
    fill_.active = false;
    partial_ = false;
    stillUsed_ = 0;
    SDL_Surface* target = target_ ? target_ : (software_ && window_ ? SDL_GetWindowSurface(window_) : nullptr);
    direct_ = software_ && CanBlendInto(target) ? target : nullptr;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_Color clear = ToSdl(list.clearColor);
    if (!clearFirst) {
        // Drawn over the frame: the next one cannot start from these pixels.
        keptValid_ = false;
        if (direct_) SDL_RenderFlush(renderer_);
        sdlPending_ = false;
        SDL_RenderSetClipRect(renderer_, &viewport);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        DrawCommands(list, viewport, nullptr);
        FlushFill();
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    if (direct_ && onlyChanges && FindChanges(list, viewport)) {
        partial_ = true;
        SDL_RenderFlush(renderer_);
        sdlPending_ = false;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        const Uint32 background = SDL_MapRGB(direct_->format, clear.r, clear.g, clear.b);
        for (const SDL_Rect& r : dirty_) {
            SyncDirect();
            clip_ = r;
            SDL_FillRect(direct_, &r, background);
            SDL_RenderSetClipRect(renderer_, &r);
            DrawCommands(list, viewport, &r);
            FlushFill();
        }
        SyncDirect();
        clip_ = viewport;
    } else {
        if (direct_) {
            DrawWhole(list, viewport, clear);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
            SDL_RenderFillRect(renderer_, &viewport);
            // Nothing spills into the letterbox.
            SDL_RenderSetClipRect(renderer_, &viewport);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            DrawCommands(list, viewport, nullptr);
            FlushFill();
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (direct_) {
        // Kept for the next frame to compare with; copied in place, so a steady frame allocates nothing.
        kept_.clearColor = list.clearColor;
        kept_.commands.resize(list.commands.size());
        for (size_t i = 0; i < list.commands.size(); ++i)
            if (!partial_ || !kept_.commands[i].SameDrawing(list.commands[i])) kept_.commands[i] = list.commands[i];
        keptBounds_.swap(bounds_);
        keptValid_ = true;
        keptSurface_ = direct_;
        keptW_ = direct_->w;
        keptH_ = direct_->h;
        keptViewport_ = viewport;
    } else {
        keptValid_ = false;
    }
    if (frame_ % 60 == 0) EvictUnused();
}

void SdlRenderer::DrawWhole(const DrawList& list, const SDL_Rect& vp, SDL_Color clear) {
    SDL_RenderFlush(renderer_);
    sdlPending_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const size_t n = list.commands.size();
    bounds_.resize(n);
    if (DrawOverStill(list, vp, clear)) return;
    stillValid_ = false;
    // The letterbox, when the viewport leaves one.
    const SDL_Rect whole{0, 0, direct_->w, direct_->h};
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&vp, &whole, &shown) || !SDL_RectEquals(&shown, &whole))
        SDL_FillRect(direct_, nullptr, SDL_MapRGB(direct_->format, 0, 0, 0));
    SDL_FillRect(direct_, &vp, SDL_MapRGB(direct_->format, clear.r, clear.g, clear.b));
    for (size_t i = 0; i < n; ++i) bounds_[i] = BoundsOf(list.commands[i], vp);
    const size_t still = StillLength(list, vp);
    // Nothing spills into the letterbox.
    SDL_RenderSetClipRect(renderer_, &vp);
    DrawCommands(list, vp, nullptr, 0, still);
    // Taken with any flat layers still waiting to be folded left out: they are kept with the picture and
    // laid with whatever follows, as in a frame drawn whole.
    if (still > 0) {
        if (sdlPending_) SDL_RenderFlush(renderer_);
        sdlPending_ = false;
        if (!still_ || still_->w != direct_->w || still_->h != direct_->h || still_->format->format != direct_->format->format) {
            SDL_FreeSurface(still_);
            still_ = SDL_CreateRGBSurfaceWithFormat(0, direct_->w, direct_->h, 32, direct_->format->format);
        }
        if (still_) {
            for (int y = 0; y < direct_->h; ++y)
                std::memcpy(static_cast<uint8_t*>(still_->pixels) + y * still_->pitch,
                            static_cast<const uint8_t*>(direct_->pixels) + y * direct_->pitch, static_cast<size_t>(direct_->w) * 4);
            stillCommands_.assign(list.commands.begin(), list.commands.begin() + static_cast<std::ptrdiff_t>(still));
            stillBounds_.assign(bounds_.begin(), bounds_.begin() + static_cast<std::ptrdiff_t>(still));
            stillValid_ = true;
            stillTarget_ = direct_;
            stillViewport_ = vp;
            stillClear_ = list.clearColor;
            stillFill_ = fill_;
        }
    }
    DrawCommands(list, vp, nullptr, still);
    FlushFill();
}

size_t SdlRenderer::StillLength(const DrawList& list, const SDL_Rect& vp) {
    if (!keptValid_ || direct_ != keptSurface_ || direct_->w != keptW_ || direct_->h != keptH_ ||
        !SDL_RectEquals(&vp, &keptViewport_) || !(list.clearColor == kept_.clearColor))
        return 0;
    // Up to the first command that moved or changed over much of the screen (the tiles of a battle);
    // small changes before it (dust, a blinking light) are drawn again over the picture.
    const long long big = Area(vp) / 64;
    auto moved = [&](size_t i0, size_t i1, size_t j0, size_t j1) {
        for (size_t i = i0; i < i1; ++i)
            if (Area(bounds_[i]) > big) return true;
        for (size_t j = j0; j < j1; ++j)
            if (Area(keptBounds_[j]) > big) return true;
        return false;
    };
    const Walk w = Align(list.commands, kept_.commands, [&](size_t i0, size_t i1, size_t j0, size_t j1) {
        return !moved(i0, i1, j0, j1);
    });
    size_t end = w.i;
    if (!w.lost && w.i < list.commands.size() && w.j == kept_.commands.size() && !moved(w.i, list.commands.size(), 0, 0))
        end = list.commands.size();
    // Only worth a copy of the whole frame when those layers cover it about twice.
    long long cover = 0;
    for (size_t i = 0; i < end; ++i) cover += Area(bounds_[i]);
    return cover >= Area(vp) * 3 / 2 ? end : 0;
}

bool SdlRenderer::DrawOverStill(const DrawList& list, const SDL_Rect& vp, SDL_Color clear) {
    if (!stillValid_ || !still_ || direct_ != stillTarget_ || direct_->w != still_->w || direct_->h != still_->h ||
        direct_->format->format != still_->format->format || !SDL_RectEquals(&vp, &stillViewport_) || !(list.clearColor == stillClear_))
        return false;
    // Now and then the picture is made afresh, so it comes to hold everything that has settled.
    if (frame_ % 120 == 0) return false;
    const size_t n = list.commands.size();
    dirty_.clear();
    auto add = [&](const SDL_Rect& r) {
        SDL_Rect c{};
        if (SDL_IntersectRect(&r, &vp, &c)) dirty_.push_back(c);
    };
    // Matched commands keep their bounds; what came, went or changed is drawn again where it was and is.
    size_t lastMatch = 0;
    const Walk w = Align(list.commands, stillCommands_, [&](size_t i0, size_t i1, size_t j0, size_t j1) {
        for (size_t i = lastMatch; i < i0; ++i) bounds_[i] = stillBounds_[j0 - (i0 - i)];
        for (size_t i = i0; i < i1; ++i) add(bounds_[i] = BoundsOf(list.commands[i], vp));
        for (size_t j = j0; j < j1; ++j) add(stillBounds_[j]);
        lastMatch = i1;
        return true;
    });
    if (w.lost) return false;
    for (size_t i = lastMatch; i < w.i; ++i) bounds_[i] = stillBounds_[w.j - (w.i - i)];
    // The picture's commands no longer in the list are wiped where they were.
    for (size_t j = w.j; j < stillCommands_.size(); ++j) add(stillBounds_[j]);
    const size_t still = w.i;
    // Each rectangle is drawn through every still layer, so scattered specks (a battle's dust) stay
    // apart rather than becoming one box over all of them.
    if (still == 0 || MergeRects(dirty_, 128) * 4 > Area(vp)) return false;
    for (int y = 0; y < direct_->h; ++y)
        std::memcpy(static_cast<uint8_t*>(direct_->pixels) + y * direct_->pitch,
                    static_cast<const uint8_t*>(still_->pixels) + y * still_->pitch, static_cast<size_t>(direct_->w) * 4);
    const Uint32 background = SDL_MapRGB(direct_->format, clear.r, clear.g, clear.b);
    for (const SDL_Rect& r : dirty_) {
        clip_ = r;
        SDL_FillRect(direct_, &r, background);
        SDL_RenderSetClipRect(renderer_, &r);
        DrawCommands(list, vp, &r, 0, still);
        if (sdlPending_) SDL_RenderFlush(renderer_);
        sdlPending_ = false;
        // Flat layers left waiting stay out of the picture, as when it was taken; when they are not the
        // ones kept with it (a change among them), the frame is drawn whole instead.
        const bool sameFill = fill_.active == stillFill_.active &&
                              (!fill_.active || (SDL_RectEquals(&fill_.rect, &stillFill_.rect) && fill_.m == stillFill_.m &&
                                                 std::equal(fill_.k, fill_.k + 3, stillFill_.k)));
        fill_.active = false;
        if (!sameFill) {
            stillValid_ = false;
            clip_ = vp;
            return false;
        }
        // The picture follows.
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(static_cast<uint8_t*>(still_->pixels) + y * still_->pitch + r.x * 4,
                        static_cast<const uint8_t*>(direct_->pixels) + y * direct_->pitch + r.x * 4, static_cast<size_t>(r.w) * 4);
    }
    clip_ = vp;
    if (!dirty_.empty() || stillCommands_.size() != still) {
        stillCommands_.resize(still);
        stillBounds_.resize(still);
        for (size_t i = 0; i < still; ++i) {
            if (!stillCommands_[i].SameDrawing(list.commands[i])) stillCommands_[i] = list.commands[i];
            stillBounds_[i] = bounds_[i];
        }
    }
    for (size_t i = still; i < n; ++i) bounds_[i] = BoundsOf(list.commands[i], vp);
    stillUsed_ = still;
    SDL_RenderSetClipRect(renderer_, &vp);
    fill_ = stillFill_;
    DrawCommands(list, vp, nullptr, still);
    FlushFill();
    return true;
}

void SdlRenderer::DrawCommands(const DrawList& list, const SDL_Rect& vp, const SDL_Rect* only, size_t begin, size_t end) {
    for (size_t i = begin; i < std::min(end, list.commands.size()); ++i) {
        const DrawCommand& cmd = list.commands[i];
        // Outside the rectangle being drawn again a command changes no pixel. While flat layers wait
        // to be folded it is drawn anyway, so they fold exactly as in a whole frame.
        if (only && !fill_.active && i < bounds_.size() && !SDL_HasIntersection(&bounds_[i], only)) continue;
        if (cmd.kind == DrawKind::Text) DrawText(cmd, vp);
        else DrawQuad(cmd, vp);
    }
}

SDL_Rect SdlRenderer::BoundsOf(const DrawCommand& cmd, const SDL_Rect& vp) {
    if (ToSdl(cmd.color).a == 0) return {0, 0, 0, 0};
    if (cmd.kind == DrawKind::Text) {
        SDL_FPoint at{};
        const CachedText* t = PrepareText(cmd, vp, at);
        if (!t) return {0, 0, 0, 0};
        return {static_cast<int>(std::lround(at.x)) - 1, static_cast<int>(std::lround(at.y)) - 1, t->width + 2, t->height + 2};
    }
    // Every way a quad is drawn (cells, slices, fills, turned or through SDL's geometry) stays inside
    // its corners; a pixel of margin covers the rounding to whole pixels.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vector2& p : cmd.corners) {
        SDL_FPoint o = ToOutput(p, vp);
        minX = std::min(minX, o.x);
        maxX = std::max(maxX, o.x);
        minY = std::min(minY, o.y);
        maxY = std::max(maxY, o.y);
    }
    if (!(minX <= maxX && minY <= maxY) || maxX - minX > 1e6f || maxY - minY > 1e6f) return vp;
    const int x0 = static_cast<int>(std::floor(minX)) - 1, y0 = static_cast<int>(std::floor(minY)) - 1;
    const int x1 = static_cast<int>(std::ceil(maxX)) + 1, y1 = static_cast<int>(std::ceil(maxY)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

bool SdlRenderer::FindChanges(const DrawList& list, const SDL_Rect& vp) {
    dirty_.clear();
    if (!keptValid_ || direct_ != keptSurface_ || direct_->w != keptW_ || direct_->h != keptH_ ||
        !SDL_RectEquals(&vp, &keptViewport_) || !(list.clearColor == kept_.clearColor))
        return false;
    auto add = [&](const SDL_Rect& r) {
        SDL_Rect c{};
        if (SDL_IntersectRect(&r, &vp, &c)) dirty_.push_back(c);
    };
    const size_t n = list.commands.size(), m = kept_.commands.size();
    bounds_.resize(n);
    // Commands that came or went (a window opened or closed) shift the ones after them: the lists
    // are matched from both ends, and what lies between is new or gone. With as many commands as
    // before they are matched one to one.
    size_t head = 0, tail = 0;
    if (n != m) {
        while (head < n && head < m && list.commands[head].SameDrawing(kept_.commands[head])) ++head;
        while (tail < n - head && tail < m - head && list.commands[n - 1 - tail].SameDrawing(kept_.commands[m - 1 - tail])) ++tail;
        for (size_t k = 0; k < tail; ++k) bounds_[n - 1 - k] = keptBounds_[m - 1 - k];
    }
    const size_t newEnd = n - tail, oldEnd = m - tail;
    for (size_t i = 0; i < head; ++i) bounds_[i] = keptBounds_[i];
    for (size_t i = head; i < std::max(newEnd, oldEnd); ++i) {
        if (n == m && list.commands[i].SameDrawing(kept_.commands[i])) {
            bounds_[i] = keptBounds_[i];
            continue;
        }
        if (i < oldEnd) add(keptBounds_[i]);
        if (i < newEnd) {
            bounds_[i] = BoundsOf(list.commands[i], vp);
            add(bounds_[i]);
        }
    }
    const long long area = MergeRects(dirty_, 32);
    // Past half the viewport one whole frame is as quick and simpler.
    return area * 2 <= static_cast<long long>(vp.w) * vp.h;
}

void SdlRenderer::SyncDirect() {
    if (sdlPending_) SDL_RenderFlush(renderer_);
    sdlPending_ = false;
    FlushFill();
}

void SdlRenderer::FillFlat(const SDL_Rect& dst, uint32_t pixel) {
    if (sdlPending_) SDL_RenderFlush(renderer_);
    sdlPending_ = false;
    const float a = static_cast<float>(pixel >> 24) / 255.0f;
    if (a <= 0) return;
    if (!fill_.active || !SDL_RectEquals(&fill_.rect, &dst)) {
        FlushFill();
        fill_ = PendingFill{true, dst, {0, 0, 0}, 1};
    }
    for (int ch = 0; ch < 3; ++ch) {
        float c = static_cast<float>((pixel >> (8 * ch)) & 0xFFu);
        fill_.k[ch] = c * a + fill_.k[ch] * (1 - a);
    }
    fill_.m *= 1 - a;
}

void SdlRenderer::FlushFill() {
    if (!fill_.active) return;
    fill_.active = false;
    const float coverage = 1 - fill_.m;
    const uint32_t alpha = static_cast<uint32_t>(std::lround(coverage * 255.0f));
    if (alpha == 0 || !direct_) return;
    uint32_t pixel = 0;
    for (int ch = 0; ch < 3; ++ch)
        pixel |= static_cast<uint32_t>(std::clamp(std::lround(fill_.k[ch] / coverage), 0L, 255L)) << (8 * ch);
    FillBlendPixel(direct_, clip_, fill_.rect, pixel, alpha);
}

void SdlRenderer::DrawQuad(const DrawCommand& cmd, const SDL_Rect& vp) {
    SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0) return;
    if (direct_ && IsPlainRect(cmd)) {
        SDL_FPoint tl = ToOutput(cmd.corners[1], vp), br = ToOutput(cmd.corners[3], vp);
        DrawCell(cmd, SDL_FRect{tl.x, tl.y, br.x - tl.x, br.y - tl.y}, cmd.uv.x, cmd.uv.y, cmd.uv.x + cmd.uv.width,
                 cmd.uv.y + cmd.uv.height, vp);
        return;
    }
    SDL_Texture* tex = TextureFor(cmd);
    if (!direct_ && IsPlainRect(cmd)) {
        SDL_FPoint tl = ToOutput(cmd.corners[1], vp), br = ToOutput(cmd.corners[3], vp);
        SDL_FRect dst{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
        if (!tex) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        const Texture& t = *cmd.texture;
        float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
        SDL_Rect src{static_cast<int>(std::lround(cmd.uv.x * tw)),
                     static_cast<int>(std::lround((1.0f - cmd.uv.y - cmd.uv.height) * th)),
                     static_cast<int>(std::lround(cmd.uv.width * tw)), static_cast<int>(std::lround(cmd.uv.height * th))};
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    geometry_.Clear();
    BuildQuadGeometry(cmd, cmd.texture ? cmd.texture->width : 0, cmd.texture ? cmd.texture->height : 0, geometry_);
    if (geometry_.indices.empty()) return;
    if (direct_ && DrawCells(cmd, vp)) return;
    FlushFill();
    vertices_.clear();
    for (const GeoVertex& v : geometry_.vertices)
        vertices_.push_back({ToOutput(v.position, vp), c, {v.uv.x, 1.0f - v.uv.y}});
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), geometry_.indices.data(),
                       static_cast<int>(geometry_.indices.size()));
    sdlPending_ = true;
}

bool SdlRenderer::DrawCells(const DrawCommand& cmd, const SDL_Rect& vp) {
    // Geometry made of four-cornered cells (whole images, slices, the filled part of a bar), upright or
    // turned; radial fills are fans and go through SDL.
    const auto& v = geometry_.vertices;
    if (v.size() % 4 != 0 || geometry_.indices.size() != v.size() / 4 * 6) return false;
    for (size_t i = 0; i < v.size(); i += 4) {
        const GeoVertex *a = &v[i], *b = &v[i + 1], *c = &v[i + 2], *d = &v[i + 3];
        bool upright = a->position.x == b->position.x && c->position.x == d->position.x && a->position.y == d->position.y &&
                       b->position.y == c->position.y && a->position.x < d->position.x && a->position.y < b->position.y;
        if (upright) {
            SDL_FPoint tl = ToOutput(b->position, vp), br = ToOutput(d->position, vp);
            DrawCell(cmd, SDL_FRect{tl.x, tl.y, br.x - tl.x, br.y - tl.y}, a->uv.x, a->uv.y, c->uv.x, c->uv.y, vp);
            continue;
        }
        SDL_FPoint o = ToOutput(a->position, vp), right = ToOutput(d->position, vp), up = ToOutput(b->position, vp);
        DrawTurnedCell(cmd, o, {right.x - o.x, right.y - o.y}, {up.x - o.x, up.y - o.y}, a->uv.x, a->uv.y, c->uv.x, c->uv.y, vp);
    }
    return true;
}

void SdlRenderer::DrawTurnedCell(const DrawCommand& cmd, SDL_FPoint origin, SDL_FPoint right, SDL_FPoint up, float u0, float v0,
                                 float u1, float v1, const SDL_Rect& vp) {
    SyncDirect();
    SDL_Color c = ToSdl(cmd.color);
    const Texture* t = cmd.texture.get();
    // The source region at its own size (flips and turns are done by the mapping).
    int sw = 1, sh = 1;
    ScaledKey key{t, 0, 0, 1, 1, 1, 1, (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a};
    bool flipX = u1 < u0, flipY = v1 < v0;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    if (t && t->width > 0 && t->height > 0 && t->pixels.size() >= static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4) {
        float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
        key.sx = std::clamp(static_cast<int>(std::lround(u0 * tw)), 0, t->width - 1);
        key.sy = std::clamp(static_cast<int>(std::lround((1.0f - v1) * th)), 0, t->height - 1);
        sw = std::clamp(static_cast<int>(std::lround(u1 * tw)) - key.sx, 1, t->width - key.sx);
        sh = std::clamp(static_cast<int>(std::lround((1.0f - v0) * th)) - key.sy, 1, t->height - key.sy);
    } else {
        // A plain quad: one pixel of its colour, stretched.
        static const std::shared_ptr<Texture> white = Texture::Create("white", 1, 1, 0xFFFFFFFFu);
        DrawCommand plain = cmd;
        plain.texture = white;
        key.texture = white.get();
        key.sw = key.sh = key.dw = key.dh = 1;
        if (const Scaled* s = ScaledFor(plain, key)) BlendParallelogram(direct_, clip_, s->surface, origin, right, up, s->opaque);
        return;
    }
    key.sw = key.dw = sw;
    key.sh = key.dh = sh;
    const Scaled* s = ScaledFor(cmd, key);
    if (!s) return;
    if (flipX) {
        origin = {origin.x + right.x, origin.y + right.y};
        right = {-right.x, -right.y};
    }
    if (flipY) {
        origin = {origin.x + up.x, origin.y + up.y};
        up = {-up.x, -up.y};
    }
    BlendParallelogram(direct_, clip_, s->surface, origin, right, up, s->opaque);
}

void SdlRenderer::DrawCell(const DrawCommand& cmd, const SDL_FRect& dstF, float u0, float v0, float u1, float v1, const SDL_Rect& vp) {
    SDL_Color c = ToSdl(cmd.color);
    SDL_Rect dst = Snap(dstF);
    if (dst.w <= 0 || dst.h <= 0) return;
    const Texture* t = cmd.texture.get();
    if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4) {
        FillFlat(dst, (SDL_MapRGBA(direct_->format, c.r, c.g, c.b, 255) & 0x00FFFFFFu) | (uint32_t{c.a} << 24));
        return;
    }
    float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
    // A large translucent image keeps one copy at full alpha and is faded as it is drawn: the
    // backgrounds fade in and out across the whole screen, and a new 720x1280 copy for every step of a
    // fade took ten milliseconds a frame. Small ones bake their alpha in, which blends faster.
    const uint32_t fade = c.a < 255 && dst.w * dst.h >= kFadeWhileDrawingArea ? c.a : 255;
    ScaledKey key{t, static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround((1.0f - v1) * th)), 0, 0, dst.w, dst.h,
                  (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | (fade == 255 ? c.a : 255u)};
    key.sw = static_cast<int>(std::lround(u1 * tw)) - key.sx;
    key.sh = static_cast<int>(std::lround((1.0f - v0) * th)) - key.sy;
    key.sx = std::clamp(key.sx, 0, t->width - 1);
    key.sy = std::clamp(key.sy, 0, t->height - 1);
    key.sw = std::clamp(key.sw, 1, t->width - key.sx);
    key.sh = std::clamp(key.sh, 1, t->height - key.sy);
    const Scaled* s = ScaledFor(cmd, key);
    if (!s) return;
    if (fade != 255) {
        if (s->uniform) {
            FillFlat(dst, (s->pixel & 0x00FFFFFFu) | (FadedAlpha(s->pixel >> 24, fade) << 24));
            return;
        }
        SyncDirect();
        BlendSurfaceFaded(direct_, clip_, s->surface, dst.x, dst.y, fade);
        return;
    }

    if (s->uniform) {
        FillFlat(dst, s->pixel);
        return;
    }
    SyncDirect();
    if (s->opaque) BlendSurface(direct_, clip_, s->surface, dst.x, dst.y, true);
    else BlendSurfaceRuns(direct_, clip_, s->surface, s->runs, dst.x, dst.y);
}

const SdlRenderer::Scaled* SdlRenderer::ScaledFor(const DrawCommand& cmd, const ScaledKey& key) {
    auto it = scaled_.find(key);
    if (it != scaled_.end() && it->second.source.lock() == cmd.texture) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    if (it != scaled_.end()) {  // a texture that went away left its address to a new one
        SDL_FreeSurface(it->second.surface);
        scaled_.erase(it);
    }
    Texture& t = *cmd.texture;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(t.pixels.data(), t.width, t.height, 32, t.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, key.dw, key.dh, 32, SDL_PIXELFORMAT_RGBA32);
    if (!src || !out) {
        SDL_FreeSurface(src);
        SDL_FreeSurface(out);
        return nullptr;
    }
    SDL_Rect region{key.sx, key.sy, key.sw, key.sh};
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    if (key.sw == key.dw && key.sh == key.dh) SDL_BlitSurface(src, &region, out, nullptr);
    else if (SDL_SoftStretchLinear(src, &region, out, nullptr) != 0) SDL_BlitScaled(src, &region, out, nullptr);
    SDL_FreeSurface(src);
    // Bake the tint in, and note whether anything shows through.
    const uint32_t r = key.rgba >> 24, g = (key.rgba >> 16) & 0xFF, b = (key.rgba >> 8) & 0xFF, a = key.rgba & 0xFF;
    bool solid = true;
    for (int y = 0; y < out->h; ++y) {
        uint8_t* p = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < out->w; ++x, p += 4) {
            if (key.rgba != 0xFFFFFFFFu) {
                p[0] = static_cast<uint8_t>((p[0] * r + 127) / 255);
                p[1] = static_cast<uint8_t>((p[1] * g + 127) / 255);
                p[2] = static_cast<uint8_t>((p[2] * b + 127) / 255);
                p[3] = static_cast<uint8_t>((p[3] * a + 127) / 255);
            }
            solid = solid && p[3] == 255;
        }
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(out, SourceFormatFor(direct_), 0);
    SDL_FreeSurface(out);
    if (!converted) return nullptr;
    Scaled& entry = scaled_[key];
    entry = Scaled{cmd.texture, converted, solid, false, 0, {}, frame_};
    const auto* first = static_cast<const uint32_t*>(converted->pixels);
    entry.pixel = *first;
    entry.uniform = true;
    for (int y = 0; y < converted->h && entry.uniform; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch);
        for (int x = 0; x < converted->w; ++x)
            if (row[x] != entry.pixel) {
                entry.uniform = false;
                break;
            }
    }
    if (!entry.opaque && !entry.uniform) entry.runs = FindAlphaRuns(converted);
    return &entry;
}

TTF_Font* SdlRenderer::FontFor(int px) {
    if (!font_) {
        if (fontFailed_) return nullptr;
        font_ = TTF_OpenFont(fontPath_.c_str(), px);
        if (!font_) {
            fontFailed_ = true;
            Log::Error("Font " + fontPath_ + " could not be opened: " + TTF_GetError());
            return nullptr;
        }
        fontSize_ = px;
    }
    if (px != fontSize_) {
        if (TTF_SetFontSize(font_, px) != 0) {
            Log::Warning("Font size " + std::to_string(px) + " could not be set: " + TTF_GetError());
            return nullptr;
        }
        fontSize_ = px;
    }
    return font_;
}

SdlRenderer::CachedText* SdlRenderer::PrepareText(const DrawCommand& cmd, const SDL_Rect& vp, SDL_FPoint& at) {
    int px = std::clamp(static_cast<int>(std::lround(cmd.fontSize)), 1, 512);
    SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0 || cmd.text.empty()) return nullptr;
    float minX = cmd.corners[0].x, maxX = minX, minY = cmd.corners[0].y, maxY = minY;
    for (const Vector2& p : cmd.corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    int wrap = std::max(0, static_cast<int>(std::floor(maxX - minX)));
    int col = std::clamp(cmd.alignment, 0, 8) % 3, row = std::clamp(cmd.alignment, 0, 8) / 3;
    std::string key = std::to_string(px) + '|' + std::to_string(wrap) + '|' + std::to_string(col) + '|' + cmd.text;
    auto it = texts_.find(key);
    if (it == texts_.end() || (direct_ ? !it->second.surface : !it->second.texture)) {
        TTF_Font* font = FontFor(px);
        if (!font) return nullptr;
        // Wrapped to the rectangle's width; the lines line up by the horizontal anchor.
        TTF_SetFontWrappedAlign(font, col == 0 ? TTF_WRAPPED_ALIGN_LEFT : col == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, cmd.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
        if (!s) return nullptr;
        CachedText& entry = texts_[key];
        entry.width = s->w;
        entry.height = s->h;
        if (direct_) {
            entry.surface = SDL_ConvertSurfaceFormat(s, SourceFormatFor(direct_), 0);
        } else {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
        SDL_FreeSurface(s);
        it = texts_.find(key);
    }
    CachedText& t = it->second;
    t.lastFrame = frame_;
    float boxW = maxX - minX, boxH = maxY - minY;
    float x = minX + (boxW - static_cast<float>(t.width)) * 0.5f * static_cast<float>(col);
    float top = maxY - (boxH - static_cast<float>(t.height)) * 0.5f * static_cast<float>(row);
    at = ToOutput({x, top}, vp);
    return &t;
}

void SdlRenderer::DrawText(const DrawCommand& cmd, const SDL_Rect& vp) {
    SDL_FPoint o{};
    CachedText* found = PrepareText(cmd, vp, o);
    if (!found) return;
    CachedText& t = *found;
    SDL_Color c = ToSdl(cmd.color);
    if (direct_ && t.surface) {
        SyncDirect();
        BlendTinted(direct_, clip_, t.surface, static_cast<int>(std::lround(o.x)), static_cast<int>(std::lround(o.y)), c);
        return;
    }
    if (!t.texture) return;
    SDL_FRect dst{std::round(o.x), std::round(o.y), static_cast<float>(t.width), static_cast<float>(t.height)};
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
    sdlPending_ = true;
}

void SdlRenderer::EvictUnused() {
    // Texts and scaled copies not drawn for a second (scores that changed, closed windows, finished
    // scale animations) give their memory back.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastFrame > 60) {
            SDL_FreeSurface(it->second.surface);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > 60) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            SDL_FreeSurface(it->second.surface);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
