/*
 * Fades one named material colour of a renderer, scaling the interpolated alpha by the one found
 * in Awake.
 */
#include "ui/anim/AlphaScaleTweenForRender.h"

#include "engine/render/Material.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

void AlphaScaleTweenForRender::Awake() {
    TweenBase::Awake();
    if (!target) target = GetComponent<engine::Renderer>();
    // Reads the colour named by colorName, so that name has to be set before this runs. Without a
    // renderer oriAlpha keeps its default.
    if (auto* r = target.get()) oriAlpha = r->material()->GetColor(colorName).a;
}

void AlphaScaleTweenForRender::DoTween(float t) {
    engine::Renderer* r = target.get();
    if (!r) return;
    // The renderer's own copy of the material: other renderers sharing it keep their colour.
    auto mat = r->material();
    // The colour is read afresh on each call, so changes made elsewhere to its red, green and blue
    // survive the fade.
    engine::Color c = mat->GetColor(colorName);
    c.a = LerpUnclamped(from, to, t) * oriAlpha;
    mat->SetColor(colorName, c);
}

void AlphaScaleTweenForRender::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    TweenBase::LoadSettings(s, r);
    settings::Read(s, "colorName", colorName);
    settings::Read(s, "from", from);
    settings::Read(s, "to", to);
    engine::Renderer* rend = nullptr;
    settings::ReadComponent(s, "target", r, "", rend);
    if (rend) target = rend;
}

}  // namespace game
