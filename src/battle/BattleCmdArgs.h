#pragma once
// The argument record of each battle command.
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/BattleTouchTypes.h"
#include "battle/VexaBattleData.h"

namespace game {

struct BattleStartArgs {
    bool checkGuide = false;  // carried along; no guide exists to check
};

struct BattleContinueArgs {};

struct BattleTouchArgs {
    int32_t touchId = 0;
    TouchType touchType = TouchType::Down;
    BattleVector2 normlizePos;
    // Where the head line stood when the touch happened; absent: wherever it stands when it runs.
    std::optional<double> headLine;
};

struct BattleTouchRightArgs {
    int32_t nodeId = 0;
    TouchType touchType = TouchType::Down;
    int32_t hitBlockIndex = 0;
    float beatDiv = 0.0f;
    bool startFlag = false;
    int32_t trackId = 0;
    TouchJudgeResult qualityJudge;
    double offsetMs = 0.0;  // a press: how late it was graded (real milliseconds, negative = early)
};

struct BattleTouchErrorArgs {
    int32_t nodeId = 0;
    int32_t nodeTrackId = 0;
    float touchBeatDiv = 0.0f;
    BattleVector2 normalizeTouchPos;
};

struct BattleTouchCompleteArgs {
    PlayNodeType nodeType = PlayNodeType::UnDefine;
    float nodeLength = 0.0f;
    float degree = 0.0f;
};

struct BattleForceTouchUpArgs {
    int32_t nodeId = 0;
};

struct BattleLoadNodeArgs {
    int32_t nodeId = 0;
};

struct BattleNodeMoveData {
    int32_t id = 0;
    float y = 0.0f;  // normalised height on the field

    friend bool operator==(const BattleNodeMoveData&, const BattleNodeMoveData&) = default;
};

struct BattleMoveArgs {
    std::vector<BattleNodeMoveData> moveNodeDatas;
};

struct BattleDestroyNodeArgs {
    int32_t nodeId = 0;
};

struct BattleMissArgs {
    int32_t nodeId = 0;
    std::vector<int32_t> missBlockIndexList;
};

struct BattlePhasesChangeArgs {
    int32_t phase = 0;
};

struct BattleFinishArgs {};

struct BattleDieArgs {
    bool canRelive = false;
};

struct BattleReliveArgs {};

struct BattleEndArgs {};

// What a tile's visual needs to show a judged touch.
struct BattleEffectInputData {
    float beatDiv = 0.0f;
    int32_t hitBlockIndex = 0;
    TouchJudgeResult judgeResult;
};

}  // namespace game
