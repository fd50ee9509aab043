#pragma once
// The live state of one chart tile while a run plays: which blocks were touched, whether a long tile
// is held and how far, whether the tile was missed. A node knows nothing of timing quality, score or
// visuals; the run controller routes touches to it and asks it about misses and completion as the
// judge line passes. Positions are chart positions in beat divisions; x is normalised across the lanes.
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/BattleTouchTypes.h"
#include "battle/VexaBattleData.h"

namespace game {

struct BattleTouchData {
    float normalize_x = 0.0f;
    float beatDiv = 0.0f;  // chart position of the touch
    int32_t touchId = 0;
    bool onlyCheck = false;  // a trial: answer without changing the node
};

struct BattleTouchResult {
    bool isRight = false;  // the touch is on the node's lane
    int32_t hitBlockIndex = 0;
    int32_t autoTouchId = 0;  // no node kind asks for a follow-up touch yet
};

struct BattleMissResult {
    bool isMiss = false;
    std::vector<int32_t> missBlockIndexList;
};

// What a node needs from the timeline it lives on.
class IBattleNodeHost {
public:
    virtual ~IBattleNodeHost() = default;
    virtual float HeadLineBeatDiv() const = 0;
    virtual float DisplayLength() const = 0;
    virtual float SecondToBeatDiv(float dt) const = 0;
    // Posts a touch command as if a finger did it (automatic play).
    virtual void PostAutoTouch(TouchType touchType, BattleVector2 normalizePos, int32_t touchId) = 0;
};

class BattleNodeBase {
public:
    static constexpr int32_t AUTO_TOUCH_ID = 100;  // automatic play touches from here up
    static inline int32_t REMEDY_TOUCH_ID = 1000;

    // Throws "节点数据为空:" with the id when data is null, and "块数组为空" when it has no blocks.
    BattleNodeBase(int32_t id, const VexaPlayNodeData* data, IBattleNodeHost& host);
    virtual ~BattleNodeBase() = default;
    BattleNodeBase(const BattleNodeBase&) = delete;
    BattleNodeBase& operator=(const BattleNodeBase&) = delete;

    const int32_t Id;
    const float Start;
    const float End;
    const VexaPlayNodeData* const NodeData;
    bool StartFlag = false;

    PlayNodeType Type() const { return NodeData->type; }
    // Block i, or null when out of range.
    const VexaBlockData* Item(int32_t i) const;

    virtual void Init() {}
    virtual std::optional<BattleTouchResult> OnPressDown(const BattleTouchData& data) { return std::nullopt; }
    virtual std::optional<BattleTouchResult> OnPress(const BattleTouchData& data) { return std::nullopt; }
    virtual std::optional<BattleTouchResult> OnPressUp(const BattleTouchData& data) { return std::nullopt; }
    virtual void ForcePressUp(int32_t touchId) {}
    virtual float GetShowStart() const { return Start; }
    virtual bool CheckInBlock(float normalize_x, float beatDiv) const;
    // How many fingers may rest on the node at once; -1 for no limit.
    virtual int32_t GetAllowSameTouchCount() const { return -1; }
    // judgeLineBeatDiv: where the judge line is on the chart.
    virtual BattleMissResult CheckMiss(float judgeLineBeatDiv) const = 0;
    virtual void FixMissToComplete(const std::vector<int32_t>& fixBlockIndexList) = 0;
    virtual bool CheckComplete() const = 0;
    virtual float GetDegreeOfComplete() const = 0;
    virtual float GetBaseBeatFactor() const { return 1.0f; }
    virtual void AutoTouch(float beatDiv) = 0;

    static int32_t GetTrackId(float normalize_x);
    // The centre of a lane, where automatic play touches.
    static float LaneCentre(int32_t trackId) { return static_cast<float>(trackId) * 0.25f + 0.125f; }

protected:
    IBattleNodeHost& host;
};

// The lateness allowance of long tiles and of the press search: 0.125 s at the current tempo, kept
// between 0.375 and 1.125 beat divisions.
float BattleLateAllowance(const IBattleNodeHost& host);

}  // namespace game
