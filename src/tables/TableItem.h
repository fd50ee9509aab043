#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/FieldInfo.h"
#include "tables/TableValue.h"

namespace game {

class FieldPairTable;

// The base of every row class. A row class lists its fields (Fields) and declares which of them the
// table binds to which column (CollectFields); the table then fills one object per data row.
class TableItem {
public:
    // The separator inside list-valued cells ("1#2#3").
    static constexpr char keyParser = '#';

    // One column's converted value for the row being built; the loader reuses one per column.
    struct _DataItem {
        std::string dataName;
        TableValue dataValue;
    };

    virtual ~TableItem() = default;

    // Fallback filling for a row class that binds no fields: every value goes to the field of the same
    // name. Returns true; a missing field is a warning, a value of the wrong type throws.
    virtual bool FillData(const std::vector<_DataItem>& data);

    // Calls fields.addField / addArrayFileds once per bound field; the order fixes the field indices.
    virtual void CollectFields(FieldPairTable& fields) = 0;

    // Text of one column when the table is written back; nothing means "write the bound field's value".
    virtual std::optional<std::string> OutPut(int colume) const { return std::nullopt; }

    // Runs once for every row after its table has loaded.
    virtual void Init() {}

    // The fields reachable by name. Row classes return a static list built with TableField.
    virtual const std::vector<FieldInfo>& Fields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;

    // "1#x#3" with default 0 gives 1, 0, 3; empty parts stay (and take the default).
    static std::vector<int32_t> SplitToInts(const std::string& strValue, int32_t idefualt);
    static std::vector<std::string> SplitToString(const std::string& strValue);
};

}  // namespace game
