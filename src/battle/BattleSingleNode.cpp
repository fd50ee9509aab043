/*
 * Judges one tap by lane and latches alreadyClick on the first right press, which then stops
 * further presses, misses and auto touches. A wrong lane still returns a result, but leaves the
 * tile open.
 */
#include "battle/BattleSingleNode.h"

namespace game {

std::optional<BattleTouchResult> BattleSingleNode::OnPressDown(const BattleTouchData& data) {
    const VexaBlockData* block = Item(0);
    if (alreadyClick || !block) return std::nullopt;
    BattleTouchResult result;
    result.isRight = GetTrackId(data.normalize_x) == block->trackId;
    if (!data.onlyCheck && result.isRight) alreadyClick = true;
    return result;
}

BattleMissResult BattleSingleNode::CheckMiss(float judgeLineBeatDiv) const {
    if (!alreadyClick && judgeLineBeatDiv >= End) return {true, {0}};
    return {};
}

void BattleSingleNode::AutoTouch(float beatDiv) {
    const VexaBlockData* block = Item(0);
    if (alreadyClick || !block || beatDiv < Start) return;
    const BattleVector2 pos{LaneCentre(block->trackId), (beatDiv - host.HeadLineBeatDiv()) / host.DisplayLength()};
    host.PostAutoTouch(TouchType::Down, pos, Id + AUTO_TOUCH_ID);
    host.PostAutoTouch(TouchType::Up, pos, Id + AUTO_TOUCH_ID);
}

}  // namespace game
