#pragma once
// Touch phases, judgements and the judge's record, shared by the input path, the judge, the score
// collector, the commands and the tile effects.
#include <cstdint>

namespace game {

enum class TouchType : int32_t { Down = 0, Stay = 1, Up = 2 };

enum class TouchJudgeType : int32_t { Undefine = 0, Right = 1, Break = 2 };

// The values are the ids of the ScoreJudge table's rows.
enum class TouchJudgeQuality : int32_t { Undefine = 0, Perfect = 1, Great = 2, Good = 3, NotBad = 4 };

struct TouchJudgeResult {
    TouchJudgeType type = TouchJudgeType::Undefine;
    TouchJudgeQuality qualityId = TouchJudgeQuality::Undefine;
    int32_t judgeLength = 0;    // hold credits given before this one
    float blockLength = 0.0f;   // beat divisions; 0 when not set

    friend bool operator==(const TouchJudgeResult&, const TouchJudgeResult&) = default;
};

struct BattleTouchJudgeInput {
    TouchType touchType = TouchType::Down;
    int32_t nodeId = 0;
    int32_t blockIndex = 0;
    float blockOffset = 0.0f;    // block start − head line
    float blockLength = 0.0f;
    float pressDistance = 0.0f;  // touch position − block start
};

// A normalised screen position (0..1, origin at the bottom left).
struct BattleVector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const BattleVector2&, const BattleVector2&) = default;
};

}  // namespace game
