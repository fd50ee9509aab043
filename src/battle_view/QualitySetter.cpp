/*
 * Reduces visual load once per component by destroying listed objects and silencing listed
 * particle systems. The static level is shared by all components; Apply turns it into an entry of
 * the component's own list through StepFor, and that entry says how many items to take from the
 * front of each list. Raising the level later does not affect a component that has already applied
 * it.
 */
#include "battle_view/QualitySetter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/system/Preferences.h"

namespace game {

// A missing preference reads as -1, which cannot raise the step.
void QualitySetter::LoadStoredLevel() { level = std::max(level, engine::Preferences::GetInt("GameQuality", -1)); }

// With three levels, step 5 gives 2, step 0 gives 0 and step -1 stays -1.
int QualitySetter::StepFor(int count) {
    if (count <= 0) return -1;
    return std::min(level, count - 1);
}

void QualitySetter::Apply() {
    if (applied) return;
    applied = true;
    const int s = StepFor(static_cast<int>(levelConfigs.size()));
    if (s < 0) return;
    const QualityConfig& config = levelConfigs[static_cast<size_t>(s)];
    // Negative counts become 0 before the unsigned cast, which would otherwise make them huge;
    // counts beyond the list stop at its end. The count is a total for this step, not added to
    // lower entries.
    const size_t objects = std::min(static_cast<size_t>(std::max(config.objectLevel, 0)), adjustableObjects.size());
    for (size_t i = 0; i < objects; ++i)
        if (engine::GameObject* go = adjustableObjects[i].get()) engine::Object::Destroy(go);
    const size_t particles = std::min(static_cast<size_t>(std::max(config.particleLevel, 0)), adjustableParticles.size());
    for (size_t i = 0; i < particles; ++i) {
        if (engine::ParticleSystem* ps = adjustableParticles[i].get()) {
            // Emission off for good (a system that plays on awake later still emits nothing), and
            // nothing drawn.
            ps->rateOverTime = 0.0f;
            // Bursts emit independently of the rate, so a zero rate alone would not silence them.
            ps->bursts.clear();
            ps->Stop(false);
            ps->SetEnabled(false);
        }
    }
}

void QualitySetter::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    adjustableObjects.clear();
    adjustableParticles.clear();
    levelConfigs.clear();
    if (auto it = s.find("adjustableObjects"); it != s.end() && it->is_array()) {
        // Unresolved names keep an empty slot, which still uses up one of the count in Apply.
        for (const auto& item : *it) adjustableObjects.emplace_back(item.is_string() ? r.FindObject(item.get<std::string>()) : nullptr);
    }
    if (auto it = s.find("adjustableParticles"); it != s.end() && it->is_array()) {
        for (const auto& item : *it) {
            engine::GameObject* go = item.is_string() ? r.FindObject(item.get<std::string>()) : nullptr;
            adjustableParticles.emplace_back(go ? go->GetComponent<engine::ParticleSystem>() : nullptr);
        }
    }
    if (auto it = s.find("levelConfigs"); it != s.end() && it->is_array()) {
        for (const auto& item : *it) {
            QualityConfig c;
            if (item.is_object()) {
                c.objectLevel = item.value("objectLevel", 0);
                c.particleLevel = item.value("particleLevel", 0);
            }
            levelConfigs.push_back(c);
        }
    }
}

}  // namespace game
