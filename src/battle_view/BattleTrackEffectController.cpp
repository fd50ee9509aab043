/*
 * Turns the hit line's place from beat divisions into canvas height: an offset of 0.8 in a length
 * of 4 puts the lanes at 1.3 / 4 = 0.325 of the height.
 */
#include "battle_view/BattleTrackEffectController.h"

#include "battle/DisplayTranslateCalc.h"
#include "engine/core/FindObject.h"
#include "engine/core/Transform.h"

namespace game {

BattleTrackEffectController::BattleTrackEffectController(float judgeLineOffset, float displayLength) {
    if (engine::GameObject* tracks = engine::FindGameObject("Tracks")) {
        if (engine::RectTransform* rt = tracks->rectTransform(); rt && displayLength != 0.0f) {
            rt->anchoredPosition.y = (judgeLineOffset + 0.5f) / displayLength * DisplayTranslateCalc::Instance().canvasHeight;
        }
    }
    isLoaded = true;
}

}  // namespace game
