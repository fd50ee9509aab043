/*
 * Builds the tile list from the chart's phases and then, check by check, slides a window over it
 * as the head line rises. Init rebuilds the list first and the indices into it second. After that
 * Check reads the head line, moves the window's two ends and queues commands for what changed.
 * Tiles are completed through SetNodeComplete, from Check or from the touch code, and this is what
 * moves headIndex on. Tile ids are positions in nodeList, so ids and indices are used
 * interchangeably.
 */
#include "battle/BattleRunController.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "battle/BattleCmdManager.h"
#include "battle/BattleDoubleNode.h"
#include "battle/BattleLongNode.h"
#include "battle/BattleNodeFactory.h"
#include "battle/BattleSingleNode.h"

namespace game {

BattleRunController::BattleRunController(float length, BattleCmdManager& cmdManager, const IBattleTimeConverter& converter)
    : displayLength(length), cmd(cmdManager), time(converter) {}

BattleRunController::~BattleRunController() = default;

void BattleRunController::Init(std::shared_ptr<VexaBattleData> data, BattleTouchQualityJudge* touchJudge,
                               const std::vector<float>* customBps) {
    touchQualityJudge = touchJudge;
    battleData = std::move(data);
    SampleRate = battleData ? battleData->sampleRate : 0;
    SamplePerBeat = battleData ? battleData->samplePerBeat : 0.0f;
    if (battleData) InitNodeData(*battleData, customBps);
    InitNodeListState();
}

void BattleRunController::Reset(std::shared_ptr<VexaBattleData> data, const std::vector<float>* customBps) {
    // Fingers are released while their tiles still exist; Init destroys the old tiles, and the
    // records hold raw pointers to them.
    ClearTouchNode(true);
    Init(std::move(data), touchQualityJudge, customBps);
}

void BattleRunController::Update(double deltaBeatDiv) { headLineBeatDiv += baseBeatFactor * deltaBeatDiv; }

std::unique_ptr<BattleNodeBase> BattleRunController::CreateNode(int32_t id, const VexaPlayNodeData* record) {
    switch (record->type) {
        // A start tile is a single tile with StartFlag raised. The flag holds back presses outside
        // the tile until a right touch on it clears it.
        case PlayNodeType::Start: {
            auto node = std::make_unique<BattleSingleNode>(id, record, *this);
            node->StartFlag = true;
            return node;
        }
        case PlayNodeType::Single: return std::make_unique<BattleSingleNode>(id, record, *this);
        case PlayNodeType::Double: return std::make_unique<BattleDoubleNode>(id, record, *this);
        case PlayNodeType::Long: return std::make_unique<BattleLongNode>(id, record, *this);
        default:
            // Other kinds (accompaniment tiles) are built by whoever registered them; a kind nobody
            // can build cannot be played and stops the battle as an empty phase would.
            if (auto node = BattleNodeFactory::Create(id, record, *this)) return node;
            throw std::runtime_error(std::string("节点类型无法创建:") + PlayNodeTypeName(record->type) + " id " +
                                     std::to_string(id));
    }
}

void BattleRunController::InitNodeData(const VexaBattleData& data, const std::vector<float>* customBps) {
    nodeList.clear();
    baseBeatChangeList.clear();
    bpsChangeList.clear();
    totalBeatDiv = 0.0f;
    // Counts the tiles of the phases before, so ids run on without a gap: phases of 3 and 4 tiles
    // get ids 0 to 2 and 3 to 6.
    int32_t earlier = 0;
    for (size_t i = 0; i < data.phases.size(); ++i) {
        const VexaScorePhaseData& phase = *data.phases[i];
        if (phase.nodes.empty()) throw std::runtime_error("阶段节点为空:" + std::to_string(i));
        // Both change lists get one entry per phase, in order, so a phase's index is also its
        // index in either list.
        baseBeatChangeList.push_back({phase.start, phase.baseBeat});
        BPSStruct bps(phase.start, phase.bpm);
        // A custom value is already in beats per second and is not divided by 60; a bpm of 120
        // would have given 2.0.
        if (customBps && i < customBps->size()) bps.bps = (*customBps)[i];
        bpsChangeList.push_back(bps);
        baseBeatIndex = 0;
        bpsIndex = 0;
        for (size_t k = 0; k < phase.nodes.size(); ++k) {
            nodeList.push_back(CreateNode(earlier + static_cast<int32_t>(k), phase.nodes[k].get()));
        }
        earlier += static_cast<int32_t>(phase.nodes.size());
    }
    if (!nodeList.empty()) totalBeatDiv = nodeList.back()->End;
    const float firstStart = data.phases.empty() ? 0.0f : data.phases.front()->start;
    // Puts the first phase's start exactly at the top of the field: with start 0 and length 8 the
    // head line begins at -8.
    headLineBeatDiv = firstStart - displayLength;
}

void BattleRunController::InitNodeListState() {
    displayHeadIndex = 0;
    headIndex = 0;
    tailIndex = -1;
    // The completion bookkeeping indexes the list just rebuilt.
    lastCompleteIsHead = true;
    lastCompleteOffset = 0;
    const float top = headLineBeatDiv + displayLength;
    for (auto& node : nodeList) {
        // Strictly below the top here, while Check also accepts equality. A tile starting exactly
        // at the top is left for the first Check, which begins at tailIndex + 1.
        if (node->Start < top) {
            PostLoad(node->Id);
            // Has the same level as the load queued just before it, so the load is not overtaken;
            // Check sends its moves as Important instead.
            PostMove({{node->Id, static_cast<float>((node->Start - headLineBeatDiv) / displayLength)}}, BattleCmdLevel::Normal);
            tailIndex = node->Id;
            if (node->End >= top) break;
        }
    }
}

void BattleRunController::Check() {
    const int32_t count = NodeCount();
    // 1. The head tile: missed at the judge line, or gone past the bottom untouched.
    if (IsHeadNodeValid()) {
        BattleNodeBase* head = nodeList[static_cast<size_t>(headIndex)].get();
        // A miss is measured at the judge line, but the untouched case below waits until the
        // bottom edge itself has passed the tile's end.
        BattleMissResult miss = head->CheckMiss(headLineBeatDiv + JudgeLineOffset());
        if (miss.isMiss) {
            // Only reports the miss. headIndex stays on this tile until something completes it, as
            // PassMissedNode does.
            cmd.AddCmd(cmd.Factory().CreateMissCmd(BattleMissArgs{headIndex, std::move(miss.missBlockIndexList)}, 0.0f,
                                                   BattleCmdLevel::Normal));
            baseBeatFactor = 1.0f;
        } else if (headLineBeatDiv > head->End) {
            SetNodeComplete(head, true);
        }
    }
    // 2. Tiles entering at the top.
    while (tailIndex + 1 < count && nodeList[static_cast<size_t>(tailIndex + 1)]->Start <= headLineBeatDiv + displayLength) {
        // Raised before posting, so the command carries the new tile's id. One check may load
        // several tiles if the head line moved far.
        ++tailIndex;
        PostLoad(tailIndex);
    }
    // 3. At most one completed tile leaves at the bottom per check.
    if (displayHeadIndex >= 0 && displayHeadIndex < headIndex &&
        headLineBeatDiv >= nodeList[static_cast<size_t>(displayHeadIndex)]->End) {
        cmd.AddCmd(cmd.Factory().CreateDestroyCmd(BattleDestroyNodeArgs{displayHeadIndex}, 0.0f, BattleCmdLevel::Normal));
        ++displayHeadIndex;
        // Tested after the destroy command is queued, so the finish follows the unloading of the
        // last tile.
        if (displayHeadIndex == count) {
            cmd.AddCmd(cmd.Factory().CreateFinishCmd(BattleFinishArgs{}, 0.0f, BattleCmdLevel::Normal));
        }
    }
    // 4. One move for every shown tile, ahead of the frame's other commands.
    if (count > 0) {
        // Clamped because displayHeadIndex equals count once the last tile has left, and tailIndex
        // is -1 before the first load.
        const int32_t from = std::clamp(displayHeadIndex, 0, count - 1);
        const int32_t to = std::clamp(tailIndex, 0, count - 1);
        std::vector<BattleNodeMoveData> moves;
        if (to >= from) moves.reserve(static_cast<size_t>(to - from + 1));
        // Drawn where the field will stand after the display's delay (the player's visual offset).
        const double drawnHead = headLineBeatDiv + drawAheadBeatDiv;
        for (int32_t i = from; i <= to; ++i) {
            // 0 is the bottom of the field and 1 the top: start 12 with the drawn head at 10 and
            // length 8 gives 0.25.
            moves.push_back({i, static_cast<float>((nodeList[static_cast<size_t>(i)]->Start - drawnHead) / displayLength)});
        }
        PostMove(std::move(moves), BattleCmdLevel::Important);
    }
    // 5. Phase changes, then 6. the tempo in force.
    for (size_t i = static_cast<size_t>(baseBeatIndex) + 1; i < baseBeatChangeList.size(); ++i) {
        if (baseBeatChangeList[i].start > headLineBeatDiv) break;
        // The scan starts after the stored index, so a change is not announced twice, and a head
        // line that skips phases announces each one it passed. Phase 0 gets no command.
        baseBeatIndex = static_cast<int32_t>(i);
        cmd.AddCmd(cmd.Factory().CreatePhaseChangeCmd(BattlePhasesChangeArgs{baseBeatIndex}, 0.0f, BattleCmdLevel::Normal));
    }
    for (size_t i = static_cast<size_t>(bpsIndex) + 1; i < bpsChangeList.size(); ++i) {
        if (bpsChangeList[i].start > headLineBeatDiv) break;
        // Tempo changes silently; readers get it through CurrentBPS.
        bpsIndex = static_cast<int32_t>(i);
    }
}

float BattleRunController::GetHeadNodeOffset() const {
    // Zero also stands for "no head tile", so callers that must tell the two apart need
    // IsHeadNodeValid.
    if (!IsHeadNodeValid()) return 0.0f;
    return nodeList[static_cast<size_t>(headIndex)]->GetShowStart() - headLineBeatDiv;
}

void BattleRunController::SetNodeToStart(int32_t id) {
    if (BattleNodeBase* node = GetNode(id)) node->StartFlag = true;
}

void BattleRunController::CheckHeadNodeComplete() {
    if (IsHeadNodeValid()) CheckNodeComplete(nodeList[static_cast<size_t>(headIndex)].get());
}

float BattleRunController::Progress() const {
    if (nodeList.empty()) return 0.0f;
    // Tiles completed ahead of the head count only once the head passes them: headIndex 3 of 12
    // tiles gives 0.25.
    return std::max(0.0f, static_cast<float>(headIndex) / static_cast<float>(nodeList.size()));
}

BattleNodeBase* BattleRunController::GetNode(int32_t id) const {
    if (id < 0 || id >= NodeCount()) return nullptr;
    return nodeList[static_cast<size_t>(id)].get();
}

namespace {

// The last entry starting at or before beatDiv wins, which relies on ascending starts. With starts
// 0 and 64, 64 already gives the second entry; a position before the first start gives the first.
template <class Entry, class Value>
float LookUp(const std::vector<Entry>& list, float beatDiv, Value Entry::*value) {
    if (list.empty()) return 0.0f;
    float found = list.front().*value;
    for (const Entry& entry : list) {
        if (entry.start <= beatDiv) found = entry.*value;
    }
    return found;
}

template <class Entry, class Value>
float InPhase(const std::vector<Entry>& list, int32_t phase, Value Entry::*value) {
    // An unknown phase gives 0 and is not clamped to a neighbour.
    if (phase < 0 || static_cast<size_t>(phase) >= list.size()) return 0.0f;
    return list[static_cast<size_t>(phase)].*value;
}

}  // namespace

float BattleRunController::GetBaseBeat(float beatDiv) const { return LookUp(baseBeatChangeList, beatDiv, &BaseBeatStruct::baseBeat); }
float BattleRunController::GetBPS(float beatDiv) const { return LookUp(bpsChangeList, beatDiv, &BPSStruct::bps); }
float BattleRunController::GetBaseBeatInPhase(int32_t phase) const { return InPhase(baseBeatChangeList, phase, &BaseBeatStruct::baseBeat); }
float BattleRunController::GetBPSInPhase(int32_t phase) const { return InPhase(bpsChangeList, phase, &BPSStruct::bps); }
// Follows the index Check last stored, so it can trail a head line just moved; GetBaseBeat looks
// up a position directly.
float BattleRunController::CurrentBaseBeat() const { return GetBaseBeatInPhase(baseBeatIndex); }
float BattleRunController::CurrentBPS() const { return GetBPSInPhase(bpsIndex); }

bool BattleRunController::CheckNodeComplete(BattleNodeBase* node) {
    if (node && node->CheckComplete()) {
        // Not forced: fingers still on the tile are released without a touch-up command.
        SetNodeComplete(node, false);
        return true;
    }
    return false;
}

void BattleRunController::SetNodeComplete(BattleNodeBase* node, bool isForce) {
    // When forced, the touch-up command is posted even if no finger was on the tile.
    RemoveTouchNode(node, isForce);
    RemoveRemedyNode(node);
    if (node->Id == headIndex) {
        // Tiles right after the head that were completed earlier are skipped in the same step.
        headIndex += lastCompleteIsHead ? 1 : lastCompleteOffset + 1;
        lastCompleteIsHead = true;
        lastCompleteOffset = 0;
    } else {
        // With the head at 4, completing 5 and 6 raises the offset to 2; completing 4 then moves
        // the head by 3, to 7.
        lastCompleteOffset += 1;
        lastCompleteIsHead = false;
    }
    // The touch code sets the tile's own factor before checking completion, so this reset is the
    // one that lasts.
    baseBeatFactor = 1.0f;
    cmd.AddCmd(cmd.Factory().CreateTouchCompleteCmd(
        BattleTouchCompleteArgs{node->Type(), node->End - node->Start, node->GetDegreeOfComplete()}, 0.0f,
        BattleCmdLevel::Normal));
}

float BattleRunController::SecondToBeatDiv(float dt) const { return time.SecondToBeatDiv(dt); }

void BattleRunController::PostAutoTouch(TouchType touchType, BattleVector2 normalizePos, int32_t touchId) {
    // Queued like other commands, so the touch takes effect when the command is carried out, not
    // inside the tile's call.
    cmd.AddCmd(cmd.Factory().CreateTouchCmd(BattleTouchArgs{touchId, touchType, normalizePos, std::nullopt}, 0.0f, BattleCmdLevel::Normal));
}

void BattleRunController::PostLoad(int32_t id) {
    cmd.AddCmd(cmd.Factory().CreateLoadNodeCmd(BattleLoadNodeArgs{id}, 0.0f, BattleCmdLevel::Normal));
}

void BattleRunController::PostMove(std::vector<BattleNodeMoveData> moves, BattleCmdLevel level) {
    cmd.AddCmd(cmd.Factory().CreateMoveCmd(BattleMoveArgs{std::move(moves)}, 0.0f, level));
}

}  // namespace game
