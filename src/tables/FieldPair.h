#pragma once
#include <string>

#include "tables/FieldInfo.h"
#include "tables/TableValue.h"

namespace game {

class TableItem;

// One bound field: the column name it is filled from, the row class's field, and for an array field
// the element it stands for.
struct FieldPair {
    enum class ArrayType { eInt32 = 0, eSingle = 1, eString = 2 };

    std::string name;
    const FieldInfo* filed = nullptr;
    ArrayType type = ArrayType::eInt32;
    int fieldIndex = -1;

    // A plain field. Throws "get FieldPair [name]" when the row class has no such field.
    FieldPair(const FieldInfo* field, std::string name);
    // Element fieldIndex of an array field; the element type comes from the field's declared type.
    FieldPair(const FieldInfo* field, int fieldIndex, std::string name);

    void setValue(TableItem& obj, const TableValue& val) const;
    TableValue getValue(const TableItem& obj) const;
};

}  // namespace game
