// The run controller's touch half: where a touch lands on the field, which tile it concerns, and what
// the finger records say. A new press is tried against the loaded tiles from the head on; it counts
// only on the expected tile (the head, or the first tile after tiles that were completed ahead of it
// or already hold as many fingers as they allow), so one finger can hold a long tile while another
// plays the tiles after it.
#include <algorithm>
#include <string>

#include "battle/BattleCmdManager.h"
#include "battle/BattleRunController.h"
#include "engine/core/Log.h"

namespace game {

TouchRecordData* BattleRunController::FindTouchRecord(int32_t touchId) {
    for (TouchRecordData& record : touchNodeDic) {
        if (record.touchId == touchId) return &record;
    }
    return nullptr;
}

void BattleRunController::TouchCalc(TouchType touchType, BattleVector2 normalizePos, int32_t touchId) {
    TouchCalcAt(touchType, normalizePos, touchId, headLineBeatDiv);
}

void BattleRunController::TouchCalcAt(TouchType touchType, BattleVector2 normalizePos, int32_t touchId, double touchHead) {
    if (!IsHeadNodeValid()) return;
    const float x = normalizePos.x;
    const float y = normalizePos.y;

    // A. The finger went down on a tile earlier: its chart position moves on with the head line from
    // the height at which it went down.
    if (TouchRecordData* record = FindTouchRecord(touchId)) {
        BattleNodeBase* node = record->touchNode;
        const BattleVector2 pressPos = record->touchPos;
        const float a = static_cast<float>(touchHead + displayLength * pressPos.y);
        if (touchType == TouchType::Stay) {
            std::optional<BattleTouchResult> r = node->OnPress({x, a, touchId, false});
            if (r) TouchOutcome(node, *r, node->Id, touchType, x, pressPos.y, a, touchHead);
        } else if (touchType == TouchType::Up) {
            std::optional<BattleTouchResult> r = node->OnPressUp({x, a, touchId, false});
            RemoveTouchNode(touchId, false);
            if (!r) return;
            if (r->isRight && r->autoTouchId >= 1) {
                AddRemedyNode({r->autoTouchId, node, pressPos});
                return;
            }
            TouchOutcome(node, *r, node->Id, touchType, x, pressPos.y, a, touchHead);
        }
        return;  // a second Down for a held finger means nothing
    }

    // B. A hold or release without a press on record.
    if (touchType != TouchType::Down) return;

    // C. A new press.
    const float a = static_cast<float>(touchHead + displayLength * y);
    BattleNodeBase* head = nodeList[static_cast<size_t>(headIndex)].get();
    // While the battle waits for the start press, presses elsewhere do nothing.
    if (head->StartFlag && (a < head->Start || a > head->End)) return;
    const float lateAllowance = BattleLateAllowance(*this);
    const int32_t last = std::min(tailIndex, NodeCount() - 1);
    if (last < headIndex) return;

    enum class Kind { None, Early, Late };
    int32_t expected = headIndex;
    Kind kind = Kind::None;
    BattleNodeBase* next = nullptr;
    BattleNodeBase* lastNode = nullptr;
    std::optional<BattleTouchResult> lastResult;

    for (int32_t d = headIndex; d <= last; ++d) {
        BattleNodeBase* node = nodeList[static_cast<size_t>(d)].get();
        if (headIndex < d && d <= headIndex + lastCompleteOffset) {
            ++expected;  // completed ahead of the head
            continue;
        }
        const int32_t allowed = node->GetAllowSameTouchCount();
        const bool limited = allowed >= 0;
        const bool full = limited && GetNodeOccupyTouchCount(node->Id) >= allowed;

        if (node->Start <= a && a <= node->End) {
            // inside the tile's range
        } else if (node->Start - 0.5f <= a && a < node->Start) {
            kind = Kind::Early;
            next = d + 1 <= last ? nodeList[static_cast<size_t>(d + 1)].get() : nullptr;
        } else if (node->End < a && a <= node->End + lateAllowance) {
            kind = Kind::Late;
            next = d + 1 <= last ? nodeList[static_cast<size_t>(d + 1)].get() : nullptr;
        } else {
            if (full) ++expected;
            continue;
        }

        std::optional<BattleTouchResult> r = node->OnPressDown({x, a, touchId, true});
        if (!r) {
            if (full) ++expected;
            lastNode = node;
            lastResult.reset();
            continue;
        }
        if (r->isRight) {
            if (d != expected) return;
            r = node->OnPressDown({x, a, touchId, false});
            AddTouchNode(touchId, node, {x, y});
            if (r) TouchOutcome(node, *r, expected, touchType, x, y, a, touchHead);
            return;
        }
        // On another lane within the tile's time range.
        if (kind == Kind::Late) {
            if (!next || !next->CheckInBlock(x, a)) {
                TouchOutcome(node, *r, expected, touchType, x, y, a, touchHead);
                return;
            }
            if (!full) return;  // the press is meant for the next tile
        } else if (kind == Kind::Early) {
            return;
        } else if (!full) {
            TouchOutcome(node, *r, expected, touchType, x, y, a, touchHead);
            return;
        }
        ++expected;
        lastNode = node;
        lastResult = r;
    }
    if (lastResult) TouchOutcome(lastNode, *lastResult, expected, touchType, x, y, a, touchHead);
}

void BattleRunController::TouchOutcome(BattleNodeBase* node, const BattleTouchResult& result, int32_t expected,
                                       TouchType touchType, float x, float y, float beatDiv, double head) {
    if (result.isRight) {
        if (node->Id != expected) return;
        const TouchJudgeResult judge = TouchQualityJudge(touchType, node, result.hitBlockIndex, beatDiv, head);
        if (onJudgedPress && touchType == TouchType::Down && judge.type == TouchJudgeType::Right) {
            const VexaBlockData* block = node->Item(result.hitBlockIndex);
            onJudgedPress({node->Id, result.hitBlockIndex, GetTrackId(x), head, block ? block->start : node->Start, judge.qualityId});
        }
        BattleTouchRightArgs args;
        args.nodeId = node->Id;
        args.touchType = touchType;
        args.hitBlockIndex = result.hitBlockIndex;
        args.beatDiv = beatDiv;
        args.startFlag = node->StartFlag;
        args.trackId = GetTrackId(x);
        args.qualityJudge = judge;
        if (touchType == TouchType::Down) {
            // Signed as the judge measures it: the block's start past the judge line is late.
            const VexaBlockData* block = node->Item(result.hitBlockIndex);
            const double perSecond = static_cast<double>(SecondToBeatDiv(1.0f));
            const double late = head + static_cast<double>(JudgeLineOffset()) - static_cast<double>(block ? block->start : node->Start);
            if (perSecond > 0.0) args.offsetMs = late * 1000.0 / perSecond;
        }
        cmd.AddCmd(cmd.Factory().CreateTouchRightCmd(std::move(args), 0.0f, BattleCmdLevel::Normal));
        node->StartFlag = false;
        baseBeatFactor = node->GetBaseBeatFactor();
        CheckNodeComplete(node);
        return;
    }
    // A wrong press on the start tile does nothing: the battle is still waiting for the right one.
    if (node->StartFlag) return;
    if (node->Id != headIndex) CheckHeadNodeComplete();
    cmd.AddCmd(cmd.Factory().CreateTouchErrorCmd(BattleTouchErrorArgs{node->Id, GetTrackId(x), beatDiv, {x, y}}, 0.0f,
                                                 BattleCmdLevel::Normal));
}

TouchJudgeResult BattleRunController::TouchQualityJudge(TouchType touchType, const BattleNodeBase* touchNode,
                                                        int32_t hitBlockIndex, float touchBeatDiv) {
    return TouchQualityJudge(touchType, touchNode, hitBlockIndex, touchBeatDiv, headLineBeatDiv);
}

TouchJudgeResult BattleRunController::TouchQualityJudge(TouchType touchType, const BattleNodeBase* touchNode,
                                                        int32_t hitBlockIndex, float touchBeatDiv, double head) {
    // The start tile only starts the run; it is never graded.
    if (!touchNode || touchNode->Type() == PlayNodeType::Start || !touchQualityJudge) return {};
    const VexaBlockData* block = touchNode->Item(hitBlockIndex);
    if (!block) return {};
    BattleTouchJudgeInput input;
    input.touchType = touchType;
    input.nodeId = touchNode->Id;
    input.blockIndex = hitBlockIndex;
    input.blockOffset = static_cast<float>(block->start - head);
    input.blockLength = block->length;
    input.pressDistance = touchBeatDiv - block->start;
    return touchQualityJudge->TouchQualityJudge(input);
}

void BattleRunController::AddTouchNode(int32_t touchId, BattleNodeBase* node, BattleVector2 touchPos) {
    if (FindTouchRecord(touchId)) return;
    touchNodeDic.push_back({touchId, node, touchPos});
}

void BattleRunController::RemoveTouchNode(int32_t touchId, bool sendCmd) {
    auto it = std::find_if(touchNodeDic.begin(), touchNodeDic.end(),
                           [touchId](const TouchRecordData& r) { return r.touchId == touchId; });
    if (it == touchNodeDic.end()) return;
    BattleNodeBase* node = it->touchNode;
    node->ForcePressUp(touchId);
    if (sendCmd) SendForceTouchUpCmd(node);
    touchNodeDic.erase(it);
}

void BattleRunController::RemoveTouchNode(BattleNodeBase* node, bool sendCmd) {
    for (auto it = touchNodeDic.begin(); it != touchNodeDic.end();) {
        if (it->touchNode == node) {
            node->ForcePressUp(it->touchId);
            it = touchNodeDic.erase(it);
        } else {
            ++it;
        }
    }
    if (sendCmd) SendForceTouchUpCmd(node);
}

void BattleRunController::ClearTouchNode(bool sendCmd) {
    // Copied first: a release can reach code that looks at the records.
    const std::vector<TouchRecordData> records = std::move(touchNodeDic);
    touchNodeDic.clear();
    for (const TouchRecordData& record : records) {
        record.touchNode->ForcePressUp(record.touchId);
        if (sendCmd) SendForceTouchUpCmd(record.touchNode);
    }
}

bool BattleRunController::PassMissedNode(int32_t nodeId) {
    if (!IsHeadNodeValid() || nodeId != headIndex) return false;
    BattleNodeBase* node = GetNode(nodeId);
    if (!node) return false;
    SetNodeComplete(node, true);
    return true;
}

bool BattleRunController::NodeIsTouch(int32_t nodeId) const { return GetNodeOccupyTouchCount(nodeId) > 0; }

int32_t BattleRunController::GetNodeOccupyTouchCount(int32_t nodeId) const {
    int32_t count = 0;
    for (const TouchRecordData& record : touchNodeDic) {
        if (record.touchNode->Id == nodeId) ++count;
    }
    return count;
}

void BattleRunController::SendForceTouchUpCmd(const BattleNodeBase* node) {
    cmd.AddCmd(cmd.Factory().CreateForceTouchUpCmd(BattleForceTouchUpArgs{node->Id}, 0.0f, BattleCmdLevel::Normal));
}

void BattleRunController::AddRemedyNode(const TouchRecordData& record) {
    if (std::find(remedyNodeList.begin(), remedyNodeList.end(), record) != remedyNodeList.end()) return;
    if (TouchRecordData* existing = FindTouchRecord(record.touchId)) {
        engine::Log::Info("补全id冲突:" + std::to_string(record.touchId));
        *existing = record;
    } else {
        touchNodeDic.push_back(record);
    }
    remedyNodeList.push_back(record);
}

void BattleRunController::RemoveRemedyNode(BattleNodeBase* node) {
    auto it = std::find_if(remedyNodeList.begin(), remedyNodeList.end(),
                           [node](const TouchRecordData& r) { return r.touchNode == node; });
    if (it == remedyNodeList.end()) return;
    node->ForcePressUp(it->touchId);
    removeRemedyList.push_back(*it);
}

void BattleRunController::RemedyClick() {
    for (const TouchRecordData& gone : removeRemedyList) {
        auto it = std::find(remedyNodeList.begin(), remedyNodeList.end(), gone);
        if (it != remedyNodeList.end()) remedyNodeList.erase(it);
    }
    removeRemedyList.clear();
    // Copied: a remedy touch may complete its tile, which schedules the record's removal.
    const std::vector<TouchRecordData> remedies = remedyNodeList;
    for (const TouchRecordData& record : remedies) TouchCalc(TouchType::Stay, record.touchPos, record.touchId);
}

void BattleRunController::AutoClick(bool touchPerfect) {
    if (!IsHeadNodeValid()) return;
    const float beatDiv = headLineBeatDiv + (touchPerfect ? JudgeLineOffset() : 0.0f);
    nodeList[static_cast<size_t>(headIndex)]->AutoTouch(beatDiv);
}

}  // namespace game
