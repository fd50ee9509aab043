#include "engine/backend/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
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
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)), alive_(std::make_shared<int>(0)) {
    if (!TTF_WasInit() && TTF_Init() != 0) Log::Error(std::string("Text drawing is off: ") + TTF_GetError());
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    alive_.reset();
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

void SdlRenderer::Render(const DrawList& list, const SDL_Rect& viewport) {
    ++frame_;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Color clear = ToSdl(list.clearColor);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer_, &viewport);
    // Nothing spills into the letterbox.
    SDL_RenderSetClipRect(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.kind == DrawKind::Text) DrawText(cmd, viewport);
        else DrawQuad(cmd, viewport);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (frame_ % 60 == 0) EvictTexts();
}

void SdlRenderer::DrawQuad(const DrawCommand& cmd, const SDL_Rect& vp) {
    SDL_Texture* tex = TextureFor(cmd);
    SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0) return;
    if (IsPlainRect(cmd)) {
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
    vertices_.clear();
    for (const GeoVertex& v : geometry_.vertices)
        vertices_.push_back({ToOutput(v.position, vp), c, {v.uv.x, 1.0f - v.uv.y}});
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), geometry_.indices.data(),
                       static_cast<int>(geometry_.indices.size()));
}

TTF_Font* SdlRenderer::FontFor(int px) {
    auto it = fonts_.find(px);
    if (it != fonts_.end()) return it->second;
    if (fontFailed_) return nullptr;
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), px);
    if (!f) {
        fontFailed_ = true;
        Log::Error("Font " + fontPath_ + " could not be opened: " + TTF_GetError());
        return nullptr;
    }
    fonts_[px] = f;
    return f;
}

void SdlRenderer::DrawText(const DrawCommand& cmd, const SDL_Rect& vp) {
    int px = std::clamp(static_cast<int>(std::lround(cmd.fontSize)), 1, 512);
    SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0 || cmd.text.empty()) return;
    float minX = cmd.corners[0].x, maxX = minX, minY = cmd.corners[0].y, maxY = minY;
    for (const Vector2& p : cmd.corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    int wrap = std::max(0, static_cast<int>(std::floor(maxX - minX)));
    std::string key = std::to_string(px) + '|' + std::to_string(wrap) + '|' + cmd.text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* font = FontFor(px);
        if (!font) return;
        // Wrapped to the rectangle's width; alignment of the lines follows the horizontal anchor.
        int col = std::clamp(cmd.alignment, 0, 8) % 3;
        TTF_SetFontWrappedAlign(font, col == 0 ? TTF_WRAPPED_ALIGN_LEFT : col == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, cmd.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(wrap));
        if (!s) return;
        CachedText entry;
        entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
        entry.width = s->w;
        entry.height = s->h;
        SDL_FreeSurface(s);
        if (!entry.texture) return;
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        it = texts_.emplace(key, entry).first;
    }
    CachedText& t = it->second;
    t.lastFrame = frame_;
    int col = std::clamp(cmd.alignment, 0, 8) % 3, row = std::clamp(cmd.alignment, 0, 8) / 3;
    float boxW = maxX - minX, boxH = maxY - minY;
    float x = minX + (boxW - static_cast<float>(t.width)) * 0.5f * static_cast<float>(col);
    float top = maxY - (boxH - static_cast<float>(t.height)) * 0.5f * static_cast<float>(row);
    SDL_FPoint o = ToOutput({x, top}, vp);
    SDL_FRect dst{std::round(o.x), std::round(o.y), static_cast<float>(t.width), static_cast<float>(t.height)};
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

void SdlRenderer::EvictTexts() {
    // Texts not drawn for a second (scores that changed, closed windows) give their memory back.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > 60) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
