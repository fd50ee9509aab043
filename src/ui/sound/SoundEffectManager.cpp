/*
 * Hands out pooled audio sources wrapped in players. A request makes a player, which spawns its
 * source here with clip and loop set, and gives it back through DespawnSource. One-shots are also
 * kept in a list that Update sweeps each frame. InitSingleton must run before the first request,
 * because it builds the template and the name that the pool is keyed by.
 */
#include "ui/sound/SoundEffectManager.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "resources/ResourceMgr.h"
#include "ui/windows/UiSettings.h"

namespace game {

void SoundEffectManager::InitSingleton() {
    if (initialised_) return;
    initialised_ = true;
    engine::GameObject* self = gameObject();
    if (!sourceTemplate) {
        // The fallback template is kept inactive under the manager so it never sounds itself.
        auto* go = engine::GameObject::Create(FALLBACK_TEMPLATE_NAME, &self->transform());
        go->SetActive(false);
        sourceTemplate = go->AddComponent<engine::AudioSource>();
    }
    // Set before the template document is built below, since the document copies this volume into
    // each source the pool makes.
    sourceTemplate->SetVolume(volumeForAndroid);

    // The pool makes its sources from a template; this one repeats the template source's settings.
    engine::AudioSource* templ = sourceTemplate.get();
    // Spawning and counting look the pool's sources up by this name.
    prefabName_ = templ->gameObject()->name;
    if (!engine::ComponentRegistry::Has("AudioSource"))
        engine::ComponentRegistry::Register<engine::AudioSource>("AudioSource");
    nlohmann::json doc = {{"root",
                           {{"name", prefabName_},
                            {"components",
                             {{{"type", "AudioSource"},
                               {"settings",
                                {{"volume", templ->volume()},
                                 {"pitch", templ->pitch()},
                                 {"loop", templ->loop()},
                                 {"playOnAwake", false}}}}}}}}};
    prefab_ = engine::Template::Parse(doc, "SoundEffect/" + prefabName_);
    Pool();

    // The whole hierarchy is kept across scene loads by marking its topmost object, not just the
    // manager.
    engine::GameObject* root = self;
    while (root->parent()) root = root->parent();
    root->DontDestroyOnLoad();
}

// Finds the pool or rebuilds it, so callers need not care whether it survived. An existing pool
// that lacks the prefab gets it added.
engine::SpawnPool* SoundEffectManager::Pool() {
    engine::SpawnPool* pool = engine::PoolManager::Get(POOL_NAME);
    if (pool && pool->HasPrefab(prefabName_)) return pool;
    // Missing, or gone with the objects of an earlier run: make it again under this manager.
    pool = engine::PoolManager::Create(POOL_NAME);
    if (engine::GameObject* group = pool->group()) {
        if (group->parent() != gameObject()) group->transform().SetParent(&transform(), false);
    }
    if (prefab_ && !pool->HasPrefab(prefabName_)) pool->CreatePrefabPool(prefab_, 0);
    return pool;
}

void SoundEffectManager::SetClipLoader(ClipLoader loader) { s_clipLoader = std::move(loader); }

// A loader that is set replaces the resource set entirely; its null result is not retried there.
// Without a resource manager the clip is null.
std::shared_ptr<engine::AudioClip> SoundEffectManager::LoadClip(const std::string& path) {
    if (s_clipLoader) return s_clipLoader(path);
    ResourceMgr* res = ResourceMgr::singleton();
    if (!res) return nullptr;
    auto asset = res->AddResource(path);
    return asset ? asset->As<engine::AudioClip>() : nullptr;
}

// Returns null when no source can be spawned. Loop and clip are set on every spawn because a
// reused source had its clip cleared and may have looped before.
engine::AudioSource* SoundEffectManager::SpawnSource(const std::string& name, bool loop) {
    engine::SpawnPool* pool = Pool();
    engine::GameObject* go = pool ? pool->Spawn(prefabName_) : nullptr;
    auto* source = go ? go->GetComponent<engine::AudioSource>() : nullptr;
    if (!source) return nullptr;
    source->SetLoop(loop);
    source->SetClip(LoadClip(clipRootPath + name));
    return source;
}

void SoundEffectManager::DespawnSource(engine::AudioSource* source) {
    if (!source) return;
    source->Stop();
    source->SetClip(nullptr);
    // A fade leaves the volume at or near 0, so it is put back before the next user gets the
    // source.
    if (auto* templ = sourceTemplate.get()) source->SetVolume(templ->volume());
    if (engine::SpawnPool* pool = engine::PoolManager::Get(POOL_NAME)) pool->Despawn(source->gameObject());
}

void SoundEffectManager::PlaySoundEffectOneShot(const std::string& name) {
    auto player = GetSoundEffectPlayer(name, false);
    player->Play();
    // The list keeps the player alive; if it were dropped here, its destructor would return the
    // source and cut the sound off.
    autoDestroyList.push_back(std::move(player));
}

void SoundEffectManager::PlaySoundEffectOneShot(const std::string& name, float delay) {
    auto player = GetSoundEffectPlayer(name, false);
    player->PlayDelay(delay);
    autoDestroyList.push_back(std::move(player));
}

std::shared_ptr<SoundEffectPlayer> SoundEffectManager::GetSoundEffectPlayer(const std::string& name, bool loop) {
    return std::make_shared<SoundEffectPlayer>(this, name, loop);
}

void SoundEffectManager::Update() {
    // A delayed one-shot counts as playing while it waits, so it is not taken before it sounds.
    for (size_t i = 0; i < autoDestroyList.size();) {
        auto& player = autoDestroyList[i];
        if (player->IsPlaying()) {
            // The index moves on only past a playing entry, because erasing shifts the next one
            // into this place.
            ++i;
            continue;
        }
        // Destroy on a player without a source would log an error, hence the check.
        if (!player->IsDestroyed()) player->Destroy();
        autoDestroyList.erase(autoDestroyList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int SoundEffectManager::pooledCount() const {
    // Looks the pool up without Pool(), so that counting never creates one.
    engine::SpawnPool* pool = engine::PoolManager::Get(POOL_NAME);
    return pool ? pool->CountDespawned(prefabName_) : 0;
}

int SoundEffectManager::spawnedCount() const {
    engine::SpawnPool* pool = engine::PoolManager::Get(POOL_NAME);
    return pool ? pool->CountSpawned(prefabName_) : 0;
}

void SoundEffectManager::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    settings::Read(s, "volumeForAndroid", volumeForAndroid);
    settings::Read(s, "volumeForIOS", volumeForIOS);
    engine::AudioSource* templ = nullptr;
    settings::ReadComponent(s, "sourceTemplate", r, "AudioSource", templ);
    if (templ) sourceTemplate = templ;
}

}  // namespace game
