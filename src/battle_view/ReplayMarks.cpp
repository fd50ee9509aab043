/*
 * Draws short-lived touch marks and a fixed caption over a window. Over finds or builds the
 * overlay, Mark adds an image and a record of its age, and Update fades the records and destroys
 * the expired ones. Mark positions depend on the overlay filling its window, since they are set as
 * anchors inside it.
 */
#include "battle_view/ReplayMarks.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Image.h"
#include "engine/core/Transform.h"
#include "engine/render/Text.h"

namespace game {

ReplayMarks* ReplayMarks::Over(engine::GameObject* window) {
    if (!window) return nullptr;
    // Lookup is by object name, so this must match the name given at creation or overlays would
    // pile up.
    if (engine::GameObject* existing = window->Find("ReplayMarks")) return existing->GetComponent<ReplayMarks>();
    engine::GameObject* go = engine::GameObject::CreateUI("ReplayMarks", &window->transform());
    engine::RectTransform* rect = go->rectTransform();
    // Opposite corner anchors with zero size stretch the overlay to the window's edges.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    rect->anchoredPosition = {0, 0};
    engine::GameObject* label = engine::GameObject::CreateUI("ReplayTxt", &go->transform());
    engine::RectTransform* at = label->rectTransform();
    at->anchorMin = at->anchorMax = {0.5f, 1.0f};
    at->pivot = {0.5f, 1.0f};
    at->anchoredPosition = {0, -150};
    at->sizeDelta = {600, 40};
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 24;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->SetColor({1.0f, 0.85f, 0.35f, 1.0f});
    text->SetText("REPLAY  -  Esc to leave");
    return go->AddComponent<ReplayMarks>();
}

void ReplayMarks::Mark(double x, double y) {
    engine::GameObject* root = gameObject();
    if (!root) return;
    engine::GameObject* go = engine::GameObject::CreateUI("Mark", &root->transform());
    engine::RectTransform* rect = go->rectTransform();
    // Shares become anchors: (0.25, 0.5) on a 1000x600 overlay lands at (250, 300).
    rect->anchorMin = rect->anchorMax = {static_cast<float>(x), static_cast<float>(y)};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {SIZE, SIZE};
    auto* image = go->AddComponent<engine::Image>();
    image->SetColor({1.0f, 1.0f, 1.0f, 0.8f});
    marks.push_back({engine::Ref<engine::GameObject>(go), image, 0.0f});
    ++made;
}

void ReplayMarks::Update() {
    // Unscaled time keeps marks fading when the game's time scale is zero.
    const float dt = engine::Time::unscaledDeltaTime();
    for (Live& m : marks) {
        m.age += dt;
        // The image is a raw pointer, so the object reference is checked before it is used. At age
        // 0.1 of 0.4 the alpha is 0.6; the max stops it going negative on the last frame.
        if (m.image && m.object.get()) m.image->SetColor({1.0f, 1.0f, 1.0f, 0.8f * std::max(0.0f, 1.0f - m.age / LIFE_SECONDS)});
    }
    for (auto it = marks.begin(); it != marks.end();) {
        if (it->age >= LIFE_SECONDS || !it->object.get()) {
            if (engine::GameObject* go = it->object.get()) engine::Object::Destroy(go);
            // Erasing yields the next element, so the iterator advances only in the other branch.
            it = marks.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace game
