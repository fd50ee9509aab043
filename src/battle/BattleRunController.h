#pragma once
// The battle's timeline. It owns the live tiles built from the chart, keeps the battle clock as the
// head line (the bottom edge of the field, in beat divisions), loads tiles as they enter the field and
// unloads them once completed and gone, follows the head tile (the first not yet completed), reports
// misses, and answers tempo questions. It draws nothing: every visible consequence is posted as a
// command for the presentation to carry out.
//
// The touch half (BattleRunControllerTouch.cpp) places each touch on the field, lets the tile it
// concerns decide whether it takes it, keeps which finger rests on which tile, and posts a judged
// right touch or an error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/BattleCmdBase.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleTouchQualityJudge.h"
#include "battle/IBattleCmdContext.h"
#include "battle/VexaBattleData.h"

namespace game {

class BattleCmdManager;

struct BaseBeatStruct {
    float start = 0.0f;
    float baseBeat = 0.0f;
};

struct BPSStruct {
    BPSStruct(float phaseStart, float bpm) : start(phaseStart), bps(bpm / 60.0f) {}
    float start = 0.0f;
    float bps = 0.0f;  // beats per second
};

// A graded press: the tile and block, the lane, the head line at the moment of the press (after the
// player's audio offset) and the block's start, both in beat divisions, and the quality given.
struct BattleJudgedPress {
    int32_t nodeId = 0;
    int32_t blockIndex = 0;
    int32_t trackId = 0;
    double headLine = 0.0;
    float blockStart = 0.0f;
    TouchJudgeQuality quality = TouchJudgeQuality::Undefine;
};

struct TouchRecordData {
    int32_t touchId = 0;
    BattleNodeBase* touchNode = nullptr;
    BattleVector2 touchPos;  // normalised position of the press

    friend bool operator==(const TouchRecordData&, const TouchRecordData&) = default;
};

class BattleRunController : public IBattleCmdRunController, public IBattleNodeHost {
public:
    // cmdManager is the battle's queue (commands are posted through its factory); time converts
    // seconds to beat divisions at the battle's speed. Both must outlive the controller.
    BattleRunController(float displayLength, BattleCmdManager& cmdManager, const IBattleTimeConverter& time);
    ~BattleRunController() override;

    // --- life cycle and clock ---
    // Throws "阶段节点为空:" with the phase index for a phase without tiles. customBps, when given,
    // replaces the beats per second of the phases it has entries for.
    void Init(std::shared_ptr<VexaBattleData> data, BattleTouchQualityJudge* touchJudge,
              const std::vector<float>* customBps = nullptr);
    void Reset(std::shared_ptr<VexaBattleData> data, const std::vector<float>* customBps = nullptr);
    // Every advance of the head line goes through here, scaled by baseBeatFactor.
    void Update(double deltaBeatDiv);
    // In the run the battle places the head line from the music's position instead of adding steps,
    // so nothing accumulates.
    void PlaceHeadLine(double beatDiv) { headLineBeatDiv = beatDiv; }
    void Check();

    // --- head tile ---
    bool IsHeadNodeValid() const { return headIndex >= 0 && headIndex < NodeCount(); }
    int32_t GetHeadNodeIndex() const { return headIndex; }
    float GetHeadNodeOffset() const;
    void SetNodeToStart(int32_t id);
    void CheckHeadNodeComplete();
    float Progress() const;

    // --- tempo (beat divisions) ---
    float GetBaseBeat(float beatDiv) const;
    float GetBPS(float beatDiv) const;
    float GetBaseBeatInPhase(int32_t phase) const;
    float GetBPSInPhase(int32_t phase) const;
    float CurrentBaseBeat() const;
    float CurrentBPS() const;
    float CurrentBaseSample() const { return CurrentBaseBeat() * SamplePerBeat; }

    // --- coordinates ---
    float ConvertToNormalizeY(float beatDivY) const { return (beatDivY - headLineBeatDiv) / displayLength; }
    float ConvertToBeatDivY(float normalizeY) const { return headLineBeatDiv + displayLength * normalizeY; }
    float ConvertToNormalizeHeight(float beatDivLength) const { return beatDivLength / displayLength; }

    // --- completion ---
    bool CheckNodeComplete(BattleNodeBase* node);
    void SetNodeComplete(BattleNodeBase* node, bool isForce);

    // --- touch half ---
    // A touch at the frame's head line (remedy and auto touches), or at the head line where the
    // touch happened: a touch is placed and graded against the field as it stood at that moment.
    void TouchCalc(TouchType touchType, BattleVector2 normalizePos, int32_t touchId) override;
    void TouchCalcAt(TouchType touchType, BattleVector2 normalizePos, int32_t touchId, double touchHeadLine) override;
    // Told of every graded press (not the start tile's): tools and tests that report timing.
    std::function<void(const BattleJudgedPress&)> onJudgedPress;
    void AddTouchNode(int32_t touchId, BattleNodeBase* node, BattleVector2 touchPos);
    void RemoveTouchNode(int32_t touchId, bool sendCmd);
    void RemoveTouchNode(BattleNodeBase* node, bool sendCmd);
    void ClearTouchNode(bool sendCmd) override;
    bool PassMissedNode(int32_t nodeId) override;
    bool NodeIsTouch(int32_t nodeId) const;
    int32_t GetNodeOccupyTouchCount(int32_t nodeId) const;
    void SendForceTouchUpCmd(const BattleNodeBase* node);
    void AddRemedyNode(const TouchRecordData& record);
    void RemoveRemedyNode(BattleNodeBase* node);
    void RemedyClick();
    void AutoClick(bool touchPerfect);
    static int32_t GetTrackId(float normalizeX) { return BattleNodeBase::GetTrackId(normalizeX); }
    TouchJudgeResult TouchQualityJudge(TouchType touchType, const BattleNodeBase* touchNode, int32_t hitBlockIndex,
                                       float touchBeatDiv);
    TouchJudgeResult TouchQualityJudge(TouchType touchType, const BattleNodeBase* touchNode, int32_t hitBlockIndex,
                                       float touchBeatDiv, double touchHeadLine);

    // --- IBattleNodeHost ---
    float HeadLineBeatDiv() const override { return headLineBeatDiv; }
    float DisplayLength() const override { return displayLength; }
    float SecondToBeatDiv(float dt) const override;
    void PostAutoTouch(TouchType touchType, BattleVector2 normalizePos, int32_t touchId) override;

    // --- read access for the battle, the presentation and tests ---
    int32_t NodeCount() const { return static_cast<int32_t>(nodeList.size()); }
    BattleNodeBase* GetNode(int32_t id) const;
    const std::vector<std::unique_ptr<BattleNodeBase>>& Nodes() const { return nodeList; }
    float JudgeLineOffset() const { return touchQualityJudge ? touchQualityJudge->JudgeLineOffset() : 0.0f; }
    BattleTouchQualityJudge* TouchJudge() const { return touchQualityJudge; }
    const std::vector<TouchRecordData>& TouchRecords() const { return touchNodeDic; }
    const std::vector<TouchRecordData>& RemedyRecords() const { return remedyNodeList; }
    int32_t DisplayHeadIndex() const { return displayHeadIndex; }
    int32_t TailIndex() const { return tailIndex; }
    bool LastCompleteIsHead() const { return lastCompleteIsHead; }
    int32_t LastCompleteOffset() const { return lastCompleteOffset; }
    const std::vector<BaseBeatStruct>& BaseBeatChangeList() const { return baseBeatChangeList; }

    // The battle clock, in double: the run places it from sample positions of songs minutes long.
    double headLineBeatDiv = 0.0;
    float displayLength = 0.0f;
    // How far ahead of the head line the tiles are drawn (beat divisions): the battle sets it from the
    // player's visual offset while the field moves. Only drawing reads it.
    double drawAheadBeatDiv = 0.0;
    float baseBeatFactor = 1.0f;
    float totalBeatDiv = 0.0f;
    int32_t SampleRate = 0;
    float SamplePerBeat = 0.0f;

private:
    void InitNodeData(const VexaBattleData& data, const std::vector<float>* customBps);
    void InitNodeListState();
    std::unique_ptr<BattleNodeBase> CreateNode(int32_t id, const VexaPlayNodeData* record);
    TouchRecordData* FindTouchRecord(int32_t touchId);
    // Step D of a touch: a right result is judged and posted, a wrong one becomes an error.
    void TouchOutcome(BattleNodeBase* node, const BattleTouchResult& result, int32_t expected, TouchType touchType,
                      float x, float y, float beatDiv, double touchHeadLine);

    void PostLoad(int32_t id);
    void PostMove(std::vector<BattleNodeMoveData> moves, BattleCmdLevel level);

    BattleCmdManager& cmd;
    const IBattleTimeConverter& time;
    std::shared_ptr<VexaBattleData> battleData;  // keeps the records the tiles point to alive
    std::vector<std::unique_ptr<BattleNodeBase>> nodeList;
    int32_t displayHeadIndex = 0;
    int32_t headIndex = 0;
    int32_t tailIndex = -1;
    BattleTouchQualityJudge* touchQualityJudge = nullptr;
    std::vector<BaseBeatStruct> baseBeatChangeList;
    int32_t baseBeatIndex = 0;
    std::vector<BPSStruct> bpsChangeList;
    int32_t bpsIndex = 0;
    // Touch records in the order they were made (few fingers at once: a list beats a map here).
    std::vector<TouchRecordData> touchNodeDic;
    std::vector<TouchRecordData> remedyNodeList;
    std::vector<TouchRecordData> removeRemedyList;
    bool lastCompleteIsHead = true;
    int32_t lastCompleteOffset = 0;
};

}  // namespace game
