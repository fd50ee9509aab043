#pragma once
// What the fades share, written once for user-interface graphics and once for sprite renderers: one
// target, a group, or a group faded relative to the alphas it had. Each fade a template can name is a
// class of its own deriving from one of these (AlphaTween, AlphasTween, AlphaMultipleTween and the
// ...ForSprite(s) ones), so templates and dynamic casts keep telling them apart.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Graphic.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/anim/TweenBase.h"
#include "ui/anim/TweenMath.h"
#include "ui/windows/UiSettings.h"

namespace game {

namespace fade {
// A graphic's colour is set as a whole (so it is redrawn); a sprite renderer's is a plain field.
inline float AlphaOf(const engine::Graphic& g) { return g.color().a; }
inline void SetAlpha(engine::Graphic& g, float a) {
    engine::Color c = g.color();
    c.a = a;
    g.SetColor(c);
}
inline float AlphaOf(const engine::SpriteRenderer& s) { return s.color.a; }
inline void SetAlpha(engine::SpriteRenderer& s, float a) { s.color.a = a; }
}  // namespace fade

// Fades one target (its own by default) from `from` to `to`; its colour is kept.
template <class T>
class SingleAlphaTween : public TweenBase {
public:
    engine::Ref<T> target;
    float from = 0;
    float to = 1;

    void LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) override {
        TweenBase::LoadSettings(s, r);
        settings::Read(s, "from", from);
        settings::Read(s, "to", to);
        T* g = nullptr;
        settings::ReadComponent(s, "target", r, "", g);
        if (g) target = g;
    }

protected:
    void Awake() override {
        TweenBase::Awake();
        if (!target) target = GetComponent<T>();
    }
    void DoTween(float t) override {
        if (auto* g = target.get()) fade::SetAlpha(*g, LerpUnclamped(from, to, t));
    }
};

// Fades several targets together (every one below it when none are set).
template <class T>
class GroupAlphaTween : public TweenBase {
public:
    std::vector<engine::Ref<T>> targets;
    float from = 0;
    float to = 1;

    void LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) override {
        TweenBase::LoadSettings(s, r);
        settings::Read(s, "from", from);
        settings::Read(s, "to", to);
        std::vector<T*> list;
        settings::ReadComponents(s, "targets", r, "", list);
        if (!list.empty()) {
            targets.clear();
            for (auto* g : list) targets.emplace_back(g);
        }
    }

protected:
    void Awake() override {
        TweenBase::Awake();
        if (targets.empty()) {
            // Hidden parts are included: they fade with the rest once they are shown.
            std::vector<T*> found;
            gameObject()->template GetComponentsInChildren<T>(found, true);
            for (auto* g : found) targets.emplace_back(g);
        }
    }
    void DoTween(float t) override {
        const float a = LerpUnclamped(from, to, t);
        for (auto& ref : targets)
            if (auto* g = ref.get()) fade::SetAlpha(*g, a);
    }
};

// Fades several targets, each relative to the alpha it had when the component was created, so a
// half-transparent part stays half as visible as the rest.
template <class T>
class RelativeGroupAlphaTween : public GroupAlphaTween<T> {
public:
    std::vector<float> oriAlphas;  // recorded when the component is created

protected:
    void Awake() override {
        GroupAlphaTween<T>::Awake();
        oriAlphas.clear();
        for (auto& ref : this->targets) oriAlphas.push_back(ref ? fade::AlphaOf(*ref.get()) : 1.0f);
    }
    void DoTween(float t) override {
        const float a = LerpUnclamped(this->from, this->to, t);
        for (size_t i = 0; i < this->targets.size(); ++i)
            if (auto* g = this->targets[i].get()) fade::SetAlpha(*g, a * (i < oriAlphas.size() ? oriAlphas[i] : 1.0f));
    }
};

}  // namespace game
