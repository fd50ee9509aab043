/*
 * Lights background stars one at a time, feeds a wrapped clock to a material, and replaces the
 * scene's fog or sky box for a component's lifetime. The star control reuses each star's own tween
 * for both fades, rewriting its range and duration before each play. The fog and sky box helpers
 * share a pattern: save the global render settings, overwrite them, and restore them in OnDestroy
 * only if the overwrite took place.
 */
#include "battle_view/BgSceneHelpers.h"

#include <algorithm>

#include "app/VexaUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Graphic.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/anim/AlphaTween.h"
#include "ui/anim/AlphaTweenForSprite.h"

namespace game {

// The range is set on the concrete tween types, hence the two casts. A null tween fails both and
// returns false.
bool BGBreathingStarCtrl::SetAlphaRange(TweenBase* tween, float from, float to) {
    if (auto* image = dynamic_cast<AlphaTween*>(tween)) {
        image->from = from;
        image->to = to;
        return true;
    }
    if (auto* sprite = dynamic_cast<AlphaTweenForSprite*>(tween)) {
        sprite->from = from;
        sprite->to = to;
        return true;
    }
    return false;
}

void BGBreathingStarCtrl::Awake() {
    for (auto& ref : blingObjects)
        if (TweenBase* tween = ref.get()) tween->ForceTo(1.0f);
}

void BGBreathingStarCtrl::MoveNext(int32_t level) {
    if (level <= 1) return;
    // Empty slots are dropped once, on the first call that passes the level check, so that they do
    // not take part in the draw. References that die later stay in the list and are caught by the
    // null check below.
    if (!compacted) {
        blingObjects.erase(std::remove_if(blingObjects.begin(), blingObjects.end(), [](const auto& r) { return !r; }),
                           blingObjects.end());
        compacted = true;
    }
    // The star at the front is the one lit last time; it is never picked twice in a row.
    const int count = static_cast<int>(blingObjects.size());
    if (count < 2) return;
    // Leaving index 0 out of the draw is what prevents a repeat. With [A, B, C] a draw of 2 lights
    // C and the swap gives [C, B, A], so the next draw is between B and A. Two stars simply
    // alternate.
    const int a = engine::Random::Range(1, count);
    TweenBase* star = blingObjects[static_cast<size_t>(a)].get();
    if (!star) return;
    SetAlphaRange(star, 0.0f, 1.0f);
    star->duration = fadeInDuration;
    std::swap(blingObjects[0], blingObjects[static_cast<size_t>(a)]);
    // The callback holds a checked reference and copies of the times instead of `this`, so it does
    // not depend on this component still existing when the fade-in ends.
    engine::Ref<TweenBase> lit(star);
    const float out = fadeOutDuration;
    const float stay = stayDuration;
    star->Play([lit, out, stay] {
        TweenBase* t = lit.get();
        if (!t) return;
        SetAlphaRange(t, 1.0f, 0.0f);
        t->duration = out;
        t->Play(stay);
    });
}

void BGBreathingStarCtrl::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    fadeInDuration = s.value("fadeInDuration", fadeInDuration);
    stayDuration = s.value("stayDuration", stayDuration);
    fadeOutDuration = s.value("fadeOutDuration", fadeOutDuration);
    blingObjects.clear();
    if (auto it = s.find("blingObjects"); it != s.end() && it->is_array()) {
        for (const auto& item : *it) {
            engine::GameObject* go = item.is_string() ? r.FindObject(item.get<std::string>()) : nullptr;
            // Unresolved paths and objects without a tween become null entries, which Awake skips
            // and MoveNext removes.
            blingObjects.emplace_back(go ? go->GetComponent<TweenBase>() : nullptr);
        }
    }
}

// At 4 seconds the doubled time is 8 and the result about 1.717. Sine and cosine repeat every 2π,
// so a shader using them sees no jump when the value wraps.
float ModTimeDriver::ModTime(float seconds) {
    return static_cast<float>(VexaUtil::Fmode(static_cast<double>(2.0f * seconds), TWO_PI));
}

void ModTimeDriver::Update() {
    std::shared_ptr<engine::Material> material;
    // A renderer takes precedence; a graphic is looked for only when there is none.
    if (auto* renderer = GetComponent<engine::Renderer>()) material = renderer->material();
    else if (auto* graphic = GetComponent<engine::Graphic>()) material = graphic->material;
    if (material) material->SetFloat("_ModTime", ModTime(engine::Time::time()));
}

// ---------------------------------------------------------------- fog and sky box

void SetFogHelper::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    if (auto it = s.find("fogMode"); it != s.end() && it->is_number_integer()) {
        const int mode = it->get<int>();
        // A number outside 1 to 3 keeps the current mode instead of being cast to an undefined
        // one.
        if (mode >= 1 && mode <= 3) fogMode = static_cast<engine::FogMode>(mode);
    }
    if (auto it = s.find("fogColor"); it != s.end()) fogColor = engine::ColorFromJson(*it, fogColor);
    if (auto it = s.find("fogDensity"); it != s.end() && it->is_number()) fogDensity = it->get<float>();
}

void SetFogHelper::Awake() {
    using engine::RenderSettings;
    oldFog = RenderSettings::fog;
    oldMode = RenderSettings::fogMode;
    oldColor = RenderSettings::fogColor;
    oldDensity = RenderSettings::fogDensity;
    // Tells OnDestroy that the old values are real. Without it, a helper whose Awake never ran
    // would write its defaults into the scene.
    applied = true;
    RenderSettings::fog = true;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogDensity = fogDensity;
}

void SetFogHelper::Update() {
    // Colour and density may be animated; the mode is set once.
    using engine::RenderSettings;
    if (RenderSettings::fogColor != fogColor) RenderSettings::fogColor = fogColor;
    if (RenderSettings::fogDensity != fogDensity) RenderSettings::fogDensity = fogDensity;
}

void SetFogHelper::OnDestroy() {
    if (!applied) return;
    using engine::RenderSettings;
    RenderSettings::fog = oldFog;
    // If fog was off before, clearing the flag is the whole restore.
    if (oldFog) {
        RenderSettings::fogMode = oldMode;
        RenderSettings::fogColor = oldColor;
        RenderSettings::fogDensity = oldDensity;
    }
}

void SetSkyBoxHelper::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& resolver) {
    auto it = s.find("skyBoxMat");
    if (it == s.end() || !it->is_object()) return;
    skyBoxMat = engine::Material::FromJson(*it);
    // FromJson is not given the resolver, so the texture is resolved and attached here.
    if (auto tex = it->find("texture"); tex != it->end())
        if (auto sprite = engine::ResolveSprite(*tex, resolver)) skyBoxMat->mainTexture = sprite->texture;
}

void SetSkyBoxHelper::Start() {
    // Saved in Start, not Awake, so a component destroyed before Start leaves the sky box alone.
    // The shared pointer keeps the old material alive meanwhile.
    oldSkyBox = engine::RenderSettings::skybox;
    applied = true;
    engine::RenderSettings::skybox = skyBoxMat;
}

void SetSkyBoxHelper::OnDestroy() {
    if (!applied) return;
    engine::RenderSettings::skybox = oldSkyBox;
    oldSkyBox.reset();
}

}  // namespace game
