#pragma once
// Short sounds (clicks, the failure chord) played from pooled audio sources. One-shot sounds are
// owned here and their sources go back to the pool in the first frame in which they are silent;
// looping players belong to whoever asked for them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/InnerMonoSingleton.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/pool/PoolManager.h"
#include "ui/sound/SoundEffectPlayer.h"

namespace game {

class SoundEffectManager : public InnerMonoSingleton<SoundEffectManager> {
public:
    static constexpr const char* POOL_NAME = "SoundEffect";
    static constexpr const char* FALLBACK_TEMPLATE_NAME = "sourceTemplete";

    // Volume of every pooled source; the iOS value is kept for content but not applied.
    float volumeForAndroid = 1;
    float volumeForIOS = 1;
    // The pool's template; made when the scene gives none.
    engine::Ref<engine::AudioSource> sourceTemplate;
    std::string clipRootPath = "SoundEffect/";
    std::vector<std::shared_ptr<SoundEffectPlayer>> autoDestroyList;

    void PlaySoundEffectOneShot(const std::string& name);
    void PlaySoundEffectOneShot(const std::string& name, float delay);
    // A player the caller owns; Destroy() gives its source back (so does dropping it).
    std::shared_ptr<SoundEffectPlayer> GetSoundEffectPlayer(const std::string& name, bool loop);

    engine::AudioSource* SpawnSource(const std::string& name, bool loop);
    void DespawnSource(engine::AudioSource* source);

    // How clips are found by resource path: the shared resource set (ResourceMgr) unless a loader is set.
    using ClipLoader = std::function<std::shared_ptr<engine::AudioClip>(const std::string& path)>;
    static void SetClipLoader(ClipLoader loader);
    static std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path);

    // Sources waiting in the pool, and sources handed out.
    int pooledCount() const;
    int spawnedCount() const;

    void InitSingleton() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Update() override;

private:
    engine::SpawnPool* Pool();

    bool initialised_ = false;
    std::string prefabName_;
    std::shared_ptr<engine::Template> prefab_;
    static inline ClipLoader s_clipLoader;
};

}  // namespace game
