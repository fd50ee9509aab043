#pragma once
// Lowering the visual load on devices that cannot keep up. QualitySetter::level is the process-wide
// quality step (−1: no reduction; 0 and up pick an entry of each component's level list, the last entry
// serving every higher step); the battle raises it after a slow battle. A QualitySetter placed in a
// scene or background removes decorative objects and switches off particle effects when it is created.
//
//   QualitySetter: {"adjustableObjects": ["Stars", "Clouds"], "adjustableParticles": ["Dust"],
//                   "levelConfigs": [{"objectLevel": 1, "particleLevel": 0}, {"objectLevel": 2, "particleLevel": 1}]}
#include <cstdint>
#include <vector>

#include "battle/IBattleCollaborators.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
}

namespace game {

struct QualityConfig {
    int objectLevel = 0;    // how many of the adjustable objects to remove
    int particleLevel = 0;  // how many of the adjustable particle systems to switch off
};

class QualitySetter : public engine::Component {
public:
    static inline int level = -1;

    // The step a list of `count` levels uses: the step itself, the last level above that; −1 for none.
    static int StepFor(int count);
    // At launch: the step stored after an earlier slow battle ("GameQuality"), so a slow machine does
    // not play its first battle of every session at full detail. Never lowers the current step.
    static void LoadStoredLevel();

    std::vector<engine::Ref<engine::GameObject>> adjustableObjects;
    std::vector<engine::Ref<engine::ParticleSystem>> adjustableParticles;
    std::vector<QualityConfig> levelConfigs;

    // Applies the current step; done once when the component is created.
    void Apply();
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override { Apply(); }

private:
    bool applied = false;
};

// The battle controller's view of the step.
class BattleQualityStep : public IBattleQualitySetter {
public:
    int32_t GetLevel() const override { return QualitySetter::level; }
    void SetLevel(int32_t value) override { QualitySetter::level = value; }
};

}  // namespace game
