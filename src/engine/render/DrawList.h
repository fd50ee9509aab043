#pragma once
// What a frame draws: a flat list of commands in hierarchy order, built by the engine's render pass
// from every active Drawable and handed to the backend (the SDL renderer draws it; the headless
// backend keeps it for tests). Positions are screen pixels of the viewport, origin at the bottom left.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

enum class DrawKind { Quad, Text };

struct DrawCommand {
    DrawKind kind = DrawKind::Quad;
    // Corners in screen pixels: bottom left, top left, top right, bottom right.
    Vector2 corners[4];
    Color color = Color::white();
    std::shared_ptr<Texture> texture;  // null: a plain coloured quad
    Rect uv{0, 0, 1, 1};               // the texture's region, normalised, origin bottom left
    // Image options.
    int imageType = 0;      // 0 simple, 1 sliced, 2 filled
    float fillAmount = 1;   // filled images: the shown share
    int fillMethod = 0;     // 0 horizontal, 1 vertical, 2 radial 90°, 3 radial 180°, 4 radial 360°
    int fillOrigin = 0;     // 0 left/bottom, 1 right/top (radial fills: the starting edge, 0 bottom, 1 right, 2 top, 3 left)
    bool fillClockwise = true;
    Vector2 border[2];      // sliced images: left/bottom and right/top borders in texture pixels
    float borderScale = 1;  // sliced images: screen pixels per texture pixel of the borders
    // Text options.
    std::string text;
    float fontSize = 24;    // in screen pixels
    int alignment = 4;      // 0..8 like a numeric keypad read from the top left: 0 upper left, 4 middle centre
    std::string objectPath; // the drawing object's path, for tests and logs: the render pass names the
                            // commands of a list that changed (a drawable may name its own)
    // (A new field needs its default in Reset below too.)

    // Whether two commands draw the same pixels (the object path is only a name).
    bool SameDrawing(const DrawCommand& o) const {
        for (int i = 0; i < 4; ++i)
            if (corners[i].x != o.corners[i].x || corners[i].y != o.corners[i].y) return false;
        return kind == o.kind && color == o.color && texture == o.texture && uv.x == o.uv.x && uv.y == o.uv.y &&
               uv.width == o.uv.width && uv.height == o.uv.height && imageType == o.imageType && fillAmount == o.fillAmount &&
               fillMethod == o.fillMethod && fillOrigin == o.fillOrigin && fillClockwise == o.fillClockwise &&
               border[0].x == o.border[0].x && border[0].y == o.border[0].y && border[1].x == o.border[1].x &&
               border[1].y == o.border[1].y && borderScale == o.borderScale && fontSize == o.fontSize &&
               alignment == o.alignment && text == o.text;
    }

    // Back to a fresh command, keeping the strings' storage.
    // Field by field: building and assigning a whole fresh command each time cost a tenth of a
    // headless song-list frame.
    void Reset() {
        kind = DrawKind::Quad;
        for (auto& c : corners) c = Vector2{};
        color = Color::white();
        texture.reset();
        uv = Rect{0, 0, 1, 1};
        imageType = 0;
        fillAmount = 1;
        fillMethod = 0;
        fillOrigin = 0;
        fillClockwise = true;
        border[0] = border[1] = Vector2{};
        borderScale = 1;
        text.clear();
        fontSize = 24;
        alignment = 4;
        objectPath.clear();
    }
};

struct DrawList {
    std::vector<DrawCommand> commands;
    Color clearColor = Color::black();
    // False when the frame draws exactly what the frame before drew: a backend need not draw it.
    bool changed = true;

    bool SameDrawing(const DrawList& o) const {
        if (!(clearColor == o.clearColor) || commands.size() != o.commands.size()) return false;
        for (size_t i = 0; i < commands.size(); ++i)
            if (!commands[i].SameDrawing(o.commands[i])) return false;
        return true;
    }

    // A steady frame builds its list without allocating: the commands of the frame before are kept
    // aside by Clear and handed out again by Add, strings and all.
    void Clear() {
        spare_.items.swap(commands);
        commands.clear();
        spare_.next = 0;
    }
    DrawCommand& Add() {
        if (spare_.next < spare_.items.size()) commands.push_back(std::move(spare_.items[spare_.next++]));
        else commands.emplace_back();
        DrawCommand& c = commands.back();
        c.Reset();
        return c;
    }

private:
    // Storage only: a copy of a list is its commands.
    struct Spare {
        std::vector<DrawCommand> items;
        size_t next = 0;
        Spare() = default;
        Spare(const Spare&) {}
        Spare& operator=(const Spare&) { return *this; }
        Spare(Spare&&) = default;
        Spare& operator=(Spare&&) = default;
    };
    Spare spare_;
};

// Components that draw implement this; the render pass calls Draw in hierarchy order.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(DrawList& list) = 0;
    // Lower orders draw first; equal orders keep hierarchy order. Canvases and sorting layers use it.
    virtual int sortingOrder() const { return 0; }
};

// A component that sets the drawing order of its whole subtree (a canvas with a sorting order).
class RenderGroup {
public:
    virtual ~RenderGroup() = default;
    virtual int groupSortingOrder() const = 0;
};

}  // namespace engine
