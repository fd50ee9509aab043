/*
 * Follows one finger through a held tile by two flags and the last beat position it reported. An
 * accepted press stores its touch id, after which holds and releases from other fingers get no
 * result. Completion and progress are computed from that state, and automatic play goes through
 * the same sequence by posting touches to the host.
 */
#include "battle/BattleLongNode.h"

#include <algorithm>

namespace game {

std::optional<BattleTouchResult> BattleLongNode::OnPressDown(const BattleTouchData& data) {
    const VexaBlockData* block = Item(0);
    if (pressDown || !block) return std::nullopt;
    // With start 4 and an allowance of 0.25, a press at 5.25 or later gets no result.
    if (data.beatDiv >= block->start + 1.0f + BattleLateAllowance(host)) return std::nullopt;
    BattleTouchResult result;
    result.isRight = GetTrackId(data.normalize_x) == block->trackId;
    if (!data.onlyCheck && result.isRight) {
        touchId = data.touchId;
        pressDown = true;
    }
    return result;
}

std::optional<BattleTouchResult> BattleLongNode::OnPress(const BattleTouchData& data) {
    if (!Holding(data.touchId)) return std::nullopt;
    pressBeatDiv = data.beatDiv;
    BattleTouchResult result;
    result.isRight = true;
    return result;
}

std::optional<BattleTouchResult> BattleLongNode::OnPressUp(const BattleTouchData& data) {
    if (!Holding(data.touchId)) return std::nullopt;
    pressUp = true;
    BattleTouchResult result;
    result.isRight = true;
    return result;
}

void BattleLongNode::ForcePressUp(int32_t byTouchId) {
    if (Holding(byTouchId)) pressUp = true;
}

BattleMissResult BattleLongNode::CheckMiss(float judgeLineBeatDiv) const {
    if (!pressDown && judgeLineBeatDiv >= Start + 1.0f + BattleLateAllowance(host)) return {true, {0}};
    return {};
}

void BattleLongNode::FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) {
    // Both flags matter: pressDown keeps CheckMiss quiet and pressUp makes CheckComplete true.
    pressDown = true;
    pressUp = true;
}

bool BattleLongNode::CheckComplete() const { return pressUp || End <= pressBeatDiv + 0.5f; }

float BattleLongNode::GetDegreeOfComplete() const {
    // Start 4, End 8 and a last hold at 7 give 0.75.
    return std::clamp((pressBeatDiv - Start) / (End - Start), 0.0f, 1.0f);
}

void BattleLongNode::AutoTouch(float beatDiv) {
    const VexaBlockData* block = Item(0);
    if (!block || beatDiv < Start) return;
    const BattleVector2 pos{LaneCentre(block->trackId), (beatDiv + 0.5f - host.HeadLineBeatDiv()) / host.DisplayLength()};
    const int32_t autoId = Id + AUTO_TOUCH_ID;
    if (beatDiv <= End) {
        // Down is posted again on each call until a press has been accepted, then Stay up to End.
        host.PostAutoTouch(pressDown ? TouchType::Stay : TouchType::Down, pos, autoId);
    } else if (!pressUp) {
        host.PostAutoTouch(TouchType::Up, pos, autoId);
    }
}

}  // namespace game
