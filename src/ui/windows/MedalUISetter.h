#pragma once
// Shows a medal level (0 to 6) on a row of icons: up to three stars, then the stars turn into crowns
// one by one.
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

namespace game {

class MedalUISetter : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> medals;
    std::vector<std::shared_ptr<engine::Sprite>> medalSprites;
    int stagePerType = 3;
    int stateNum = 2;

    void SetMedal(int medal);
    // The sprite index icon `index` shows for `medal` (before clamping to the sprite list).
    int SpriteIndex(int medal, int index) const;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;
};

}  // namespace game
