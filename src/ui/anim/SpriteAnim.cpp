/*
 * Turns the normalised time of the base class into an index into the sprite list and puts that
 * sprite on the image, touching the image only when the index changes.
 */
#include "ui/anim/SpriteAnim.h"

#include <algorithm>

#include "engine/render/SpriteRef.h"
#include "ui/windows/UiSettings.h"

namespace game {

void SpriteAnim::Awake() {
    ScriptAnimBase::Awake();
    if (!target) target = GetComponent<engine::Image>();
}

void SpriteAnim::SetIndex(int index) {
    int count = static_cast<int>(sprites.size());
    if (count == 0) return;
    curIndex_ = std::clamp(index, 0, count - 1);
    // Running backwards mirrors the index: with 4 sprites, index 0 shows sprite 3. Time 1 gives
    // index 4, which the clamp above brings to 3.
    int shown = dir ? curIndex_ : count - 1 - curIndex_;
    if (auto* img = target.get()) img->sprite = sprites[static_cast<size_t>(shown)];
}

void SpriteAnim::ForceToStart() { SetIndex(0); }
void SpriteAnim::ForceToEnd() { SetIndex(static_cast<int>(sprites.size()) - 1); }

void SpriteAnim::ResetParam() {
    ScriptAnimBase::ResetParam();
    SetIndex(0);
}

void SpriteAnim::DoOnPlay() {
    // Nothing to flip through: the play is over at once.
    if (sprites.size() <= 1) {
        auto onFinish = funcOnFinish;
        // Stopping comes before the action, so a play the action starts is not stopped again.
        Stop();
        if (onFinish) onFinish();
    }
}

void SpriteAnim::DoOnUpdate() {
    int index = static_cast<int>(NormalizeTime() * static_cast<float>(sprites.size()));
    if (index != curIndex_) SetIndex(index);
}

void SpriteAnim::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    ScriptAnimBase::LoadSettings(s, r);
    engine::Image* img = nullptr;
    settings::ReadComponent(s, "target", r, "Image", img);
    if (img) target = img;
    // Sprites are named as the image names its own: a texture path or "<atlas path>#<sprite name>".
    auto it = s.find("sprites");
    if (it == s.end() || !it->is_array()) return;
    sprites.clear();
    for (const auto& name : *it)
        if (auto sprite = engine::ResolveSprite(name, r)) sprites.push_back(std::move(sprite));
}

}  // namespace game
