/*
 * Chooses a sprite for each medal image from one medal count. The sprites lie in groups of
 * stateNum per medal kind, and SetMedal clamps the index so that a high count stays within the
 * list.
 */
#include "ui/windows/MedalUISetter.h"

#include <algorithm>

#include "engine/render/Image.h"
#include "ui/windows/UiRefs.h"

namespace game {

int MedalUISetter::SpriteIndex(int medal, int index) const {
    int per = stagePerType != 0 ? stagePerType : 1;
    int kind = std::max(0, (medal - 1) / per);
    int full = std::clamp(medal - index - kind * per, 0, 1);
    // With stagePerType 3 and stateNum 2, a count of 5 gives kind 1: images 0 and 1 get sprite 3,
    // image 2 gets sprite 2. A count of 0 gives sprite 0 throughout.
    return full + kind * stateNum;
}

void MedalUISetter::SetMedal(int medal) {
    if (medalSprites.empty()) return;
    const int last = static_cast<int>(medalSprites.size()) - 1;
    for (size_t i = 0; i < medals.size(); ++i) {
        engine::Image* img = medals[i].get();
        if (!img) continue;
        img->sprite = medalSprites[static_cast<size_t>(std::clamp(SpriteIndex(medal, static_cast<int>(i)), 0, last))];
    }
}

void MedalUISetter::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    refs::ReadList(s, "medals", r, medals);
    refs::ReadSprites(s, "medalSprites", r, medalSprites);
    settings::Read(s, "stagePerType", stagePerType);
    settings::Read(s, "stateNum", stateNum);
}

}  // namespace game
