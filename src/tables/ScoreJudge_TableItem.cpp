/*
 * Binds four columns of the ScoreJudge table to the row members of the same names.
 */
#include "tables/ScoreJudge_TableItem.h"

namespace game {

void ScoreJudge_TableItem::CollectFields(FieldPairTable& fields) {
    fields.addField(this, "id", "id");
    fields.addField(this, "text", "text");
    fields.addField(this, "threshold", "threshold");
    fields.addField(this, "scorePercent", "scorePercent");
}

const std::vector<FieldInfo>& ScoreJudge_TableItem::Fields() const {
    // Built on the first call and shared by all row objects, so pointers to its entries stay valid
    // from call to call.
    static const std::vector<FieldInfo> fields = {
        TableField("id", &ScoreJudge_TableItem::id),
        TableField("text", &ScoreJudge_TableItem::text),
        TableField("threshold", &ScoreJudge_TableItem::threshold),
        TableField("scorePercent", &ScoreJudge_TableItem::scorePercent),
    };
    return fields;
}

}  // namespace game
