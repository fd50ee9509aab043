/*
 * Keeps a shared list of enabled cameras, picks the main one from it, and converts between world
 * units and viewport pixels. Enabling and disabling a camera maintain the list, and main()
 * searches it anew on each call. Drawing and the per-object mapping both go through main(), so a
 * change of camera or depth shows at the next call.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/system/Device.h"

namespace engine {
namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

// The strict comparison keeps the earlier entry on a tie: depths 1, 0, 0 give the second camera.
// Disabling and enabling a camera moves it to the back, so it then loses ties.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Enabled())
        if (!best || c->depth < best->depth) best = c;
    return best;
}

void Camera::OnEnable() {
    auto& v = Enabled();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void Camera::OnDisable() {
    auto& v = Enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
// The list holds raw pointers, so a destroyed camera must leave it; a second removal finds nothing
// and does no harm.
void Camera::OnDestroy() { OnDisable(); }

// A height of 1280 and a size of 6.4 give 1280 / 12.8 = 100 pixels per unit. A size of zero or
// less counts as 1, which avoids dividing by zero.
float Camera::pixelsPerUnit() const {
    float size = orthographicSize > 0 ? orthographicSize : 1.0f;
    return static_cast<float>(Screen::height()) / (2.0f * size);
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    Vector3 p = transform().position();
    float ppu = pixelsPerUnit();
    return {(world.x - p.x) * ppu + static_cast<float>(Screen::width()) * 0.5f,
            (world.y - p.y) * ppu + static_cast<float>(Screen::height()) * 0.5f};
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    Vector3 p = transform().position();
    float ppu = pixelsPerUnit();
    return {(screen.x - static_cast<float>(Screen::width()) * 0.5f) / ppu + p.x,
            (screen.y - static_cast<float>(Screen::height()) * 0.5f) / ppu + p.y};
}

void Camera::Draw(DrawList& list) {
    // With several cameras enabled, the main one alone sets the clear colour and sky box.
    if (this != main()) return;
    list.clearColor = backgroundColor;
    // The camera draws first, so the sky box lies behind everything else.
    RenderSettings::DrawSkybox(list, Screen::width(), Screen::height());
}

void Camera::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    if (s.contains("orthographic") && s["orthographic"].is_boolean()) orthographic = s["orthographic"].get<bool>();
    if (s.contains("orthographicSize") && s["orthographicSize"].is_number())
        orthographicSize = s["orthographicSize"].get<float>();
    if (s.contains("backgroundColor")) backgroundColor = ColorFromJson(s["backgroundColor"], backgroundColor);
    if (s.contains("depth") && s["depth"].is_number_integer()) depth = s["depth"].get<int>();
}

ScreenMapping ScreenMappingFor(const GameObject& object) {
    ScreenMapping m;
    // Returning the default mapping leaves points unchanged, as they are viewport pixels already.
    // A disabled canvas or a world-space one falls through to the camera.
    if (Canvas* canvas = object.GetComponentInParentKept<Canvas>();
        canvas && canvas->isActiveAndEnabled() && canvas->renderMode != RenderMode::WorldSpace)
        return m;
    Camera* cam = Camera::main();
    if (!cam) return m;
    Vector3 p = cam->transform().position();
    m.throughCamera = true;
    m.camera = {p.x, p.y};
    m.ppu = cam->pixelsPerUnit();
    m.centre = {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
    return m;
}

Vector2 WorldToScreen(const GameObject& object, Vector2 world) { return ScreenMappingFor(object).Apply(world); }

}  // namespace engine
