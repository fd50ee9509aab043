/*
 * Binds six columns of the Music table to the members of a row object and lists those members
 * under the names used for the binding.
 */
#include "tables/Music_TableItem.h"

namespace game {

void Music_TableItem::CollectFields(FieldPairTable& fields) {
    // Keep this order the same on every call: a frozen table goes by call position, not by name.
    fields.addField(this, "id", "id");
    fields.addField(this, "name", "name");
    fields.addField(this, "open_type", "open_type");
    fields.addField(this, "open_value", "open_value");
    fields.addField(this, "singer", "singer");
    fields.addField(this, "basebeat", "basebeat");
}

const std::vector<FieldInfo>& Music_TableItem::Fields() const {
    static const std::vector<FieldInfo> fields = {
        TableField("id", &Music_TableItem::id),
        TableField("name", &Music_TableItem::name),
        TableField("open_type", &Music_TableItem::open_type),
        TableField("open_value", &Music_TableItem::open_value),
        TableField("singer", &Music_TableItem::singer),
        TableField("basebeat", &Music_TableItem::basebeat),
    };
    return fields;
}

}  // namespace game
