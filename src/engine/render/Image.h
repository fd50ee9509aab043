#pragma once
// A user-interface image: a sprite (or a plain quad without one) tinted by its colour, drawn whole
// (simple), nine-sliced by the sprite's borders (sliced), or partly (filled: bars and timers).
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/render/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    void Draw(DrawList& list) override;
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

private:
    float fillAmount_ = 1;
};

// An image showing a whole texture (a picture downloaded or rendered at run time).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    void Draw(DrawList& list) override;
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;
};

}  // namespace engine
