/*
 * Loads a song's timing data and clip from template settings and publishes the data under an id
 * for as long as the component lives. LoadSettings must run before Awake, which registers only
 * data that passed every check, and OnDestroy withdraws it. Any failure leaves timingData as it
 * was, so a fresh component then registers nothing.
 */
#include "battle/MusicTimingBinder.h"

#include "battle/MusicTimingLoader.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void MusicTimingBinder::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& resolver) {
    const auto* templ = engine::AsTemplateResolver(resolver);
    id = s.value("id", std::string());
    const std::string timingName = s.value("timing", std::string());
    const std::string clipName = s.value("clip", std::string());
    if (id.empty()) id = gameObject()->name;
    auto text = templ ? templ->FindAsset<engine::TextAsset>(timingName) : nullptr;
    if (!text) {
        engine::Log::Error("MusicTimingBinder " + id + ": timing asset not found: " + timingName);
        return;
    }
    auto data = MusicTimingLoader::LoadText(text->text, timingName);
    if (!data) return;  // the loader named the fault
    if (!clipName.empty()) {
        // templ can't be null here, since without it text would have been null and the method
        // would have returned.
        auto clip = templ->FindAsset<engine::AudioClip>(clipName);
        if (!clip) {
            engine::Log::Error("MusicTimingBinder " + id + ": audio clip not found: " + clipName);
            return;
        }
        // Charts built from a timing file of another length or rate would sit off the notes.
        if (!MusicTimingLoader::CheckClip(*data, clip->frequency, clip->samples())) return;
        auto* source = GetComponent<engine::AudioSource>();
        if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
        source->SetBus(engine::AudioBus::Music);
        source->SetClip(clip);
    }
    // Assigned last, so Awake never sees data whose clip was missing or mismatched.
    timingData = data;
}

void MusicTimingBinder::Awake() {
    if (!timingData) return;
    MusicTimingRegistry::Instance().Register(id, timingData);
    registered = true;
}

void MusicTimingBinder::OnDestroy() {
    // id and timingData must stay unchanged after Awake, because the entry is withdrawn with the
    // same pair.
    if (registered) MusicTimingRegistry::Instance().Unregister(id, timingData);
    registered = false;
}

}  // namespace game
