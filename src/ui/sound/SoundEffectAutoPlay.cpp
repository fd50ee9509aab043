/*
 * Asks the sound manager for a one-shot at start, so the manager owns the playing sound, not this
 * component; without a manager nothing is played.
 */
#include "ui/sound/SoundEffectAutoPlay.h"

#include "ui/sound/SoundEffectManager.h"
#include "ui/windows/UiSettings.h"

namespace game {

void SoundEffectAutoPlay::Start() {
    SoundEffectManager* mgr = SoundEffectManager::Instance();
    if (!mgr) return;
    if (delay > 0) mgr->PlaySoundEffectOneShot(soundEffectName, delay);
    else mgr->PlaySoundEffectOneShot(soundEffectName);
}

void SoundEffectAutoPlay::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    settings::Read(s, "soundEffectName", soundEffectName);
    settings::Read(s, "delay", delay);
}

}  // namespace game
