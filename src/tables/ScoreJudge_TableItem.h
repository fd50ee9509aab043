#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tables/FieldPairTable.h"
#include "tables/TableItem.h"

namespace game {

// One touch quality of the ScoreJudge table: rows run from the tightest window to the widest, and the
// id is the quality (Perfect 1, Great 2, Good 3, NotBad 4).
class ScoreJudge_TableItem : public TableItem {
public:
    int32_t id = 0;
    std::string text;
    // The largest timing error, in seconds, that still earns this quality.
    float threshold = 0.0f;
    // Score factor of this quality (1.0 for a full score).
    float scorePercent = 0.0f;

    void CollectFields(FieldPairTable& fields) override;
    const std::vector<FieldInfo>& Fields() const override;
};

}  // namespace game
