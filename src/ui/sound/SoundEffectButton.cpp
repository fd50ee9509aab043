/*
 * Hooks a click listener onto the button at Awake; without a button it does nothing.
 */
#include "ui/sound/SoundEffectButton.h"

#include "engine/core/GameObject.h"
#include "engine/render/Button.h"
#include "ui/sound/SoundEffectManager.h"
#include "ui/windows/UiSettings.h"

namespace game {

void SoundEffectButton::Awake() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    // The listener may outlive this component, so it holds a Ref and checks it at each click. The
    // sound name is read then too.
    engine::Ref<SoundEffectButton> self(this);
    button->onClick.AddListener([self] {
        SoundEffectButton* me = self.get();
        if (!me) return;
        if (auto* mgr = SoundEffectManager::Instance()) mgr->PlaySoundEffectOneShot(me->soundEffectName);
    });
}

void SoundEffectButton::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    settings::Read(s, "soundEffectName", soundEffectName);
}

}  // namespace game
