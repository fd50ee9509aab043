/*
 * Gives row objects access to their fields by name and splits list cells at '#'. FillData looks up
 * each value's name through FindField, which searches the list the row class returns from Fields,
 * and sets the field it finds.
 */
#include "tables/TableItem.h"

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace game {

// A row class that lists no fields shares this one empty list, so every lookup by name fails.
const std::vector<FieldInfo>& TableItem::Fields() const {
    static const std::vector<FieldInfo> none;
    return none;
}

const FieldInfo* TableItem::FindField(std::string_view fieldName) const {
    for (const FieldInfo& info : Fields()) {
        if (info.fieldName == fieldName) return &info;
    }
    return nullptr;
}

bool TableItem::FillData(const std::vector<_DataItem>& data) {
    for (const _DataItem& item : data) {
        // Array fields are passed over like unknown names: a single value carries no element
        // index, which is also why -1 is given to `set` below.
        const FieldInfo* field = FindField(item.dataName);
        if (field == nullptr || IsArrayKind(field->kind)) {
            engine::Log::Warning("read table Warning data_name:[" + engine::ShortTypeName(typeid(*this)) + "]" +
                                 item.dataName);
            continue;
        }
        field->set(*this, -1, item.dataValue);
    }
    return true;
}

// The result has one part more than there are separators: "1##3" gives "1", "", "3", and an empty
// text gives one empty part.
std::vector<std::string> TableItem::SplitToString(const std::string& strValue) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = strValue.find(keyParser, start);
        if (at == std::string::npos) {
            parts.push_back(strValue.substr(start));
            break;
        }
        parts.push_back(strValue.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

std::vector<int32_t> TableItem::SplitToInts(const std::string& strValue, int32_t idefualt) {
    std::vector<int32_t> values;
    std::string error;
    for (const std::string& part : SplitToString(strValue)) {
        // A part that does not parse still takes its place, so positions match those of
        // SplitToString.
        values.push_back(ParseInt32(part, error).value_or(idefualt));
    }
    return values;
}

}  // namespace game
