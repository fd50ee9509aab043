/*
 * Looks up the song's audio source in its instance on each call, answering null while no instance
 * exists.
 */
#include "battle/BattlePreloaderAdapter.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace game {

engine::AudioSource* BattlePreloaderAdapter::GetMusicSource() const {
    engine::GameObject* song = loader.songInstance();
    return song ? song->GetComponentInChildren<engine::AudioSource>(true) : nullptr;
}

}  // namespace game
