#pragma once
// A row field reachable by its name. Other languages find fields by runtime reflection; here each row
// class lists its fields once (member pointers wrapped by TableField) and the binding looks them up by
// name in that list, so the binding by column name, its order and its messages stay as the tables expect.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "tables/TableValue.h"

namespace game {

class TableItem;

enum class FieldKind { Int32, UInt32, Single, String, Int32Array, SingleArray, StringArray };

const char* FieldKindName(FieldKind kind);
bool IsArrayKind(FieldKind kind);

struct FieldInfo {
    std::string fieldName;
    FieldKind kind = FieldKind::Int32;
    // Plain fields ignore the index; array fields read or write that element.
    std::function<TableValue(const TableItem&, int)> get;
    std::function<void(TableItem&, int, const TableValue&)> set;  // throws TableTypeError
};

// Stores a boxed value into a plain field of the given kind. Like field assignment by reflection, a
// whole number may widen into a float field; every other mismatch is a type error. An empty box stores
// the field type's default value.
int32_t ToFieldInt32(const TableValue& value);
uint32_t ToFieldUInt32(const TableValue& value);
float ToFieldSingle(const TableValue& value);
std::string ToFieldString(const TableValue& value);

// Array elements take only their own element type.
template <class E>
void SetArrayElement(std::vector<E>& array, int index, const TableValue& value);

namespace detail {

template <class M>
constexpr FieldKind KindOf() {
    if constexpr (std::is_enum_v<M>) {
        static_assert(std::is_same_v<std::underlying_type_t<M>, int32_t>, "enum fields hold 32-bit ints");
        return FieldKind::Int32;
    } else if constexpr (std::is_same_v<M, int32_t>) {
        return FieldKind::Int32;
    } else if constexpr (std::is_same_v<M, uint32_t>) {
        return FieldKind::UInt32;
    } else if constexpr (std::is_same_v<M, float>) {
        return FieldKind::Single;
    } else if constexpr (std::is_same_v<M, std::string>) {
        return FieldKind::String;
    } else if constexpr (std::is_same_v<M, std::vector<int32_t>>) {
        return FieldKind::Int32Array;
    } else if constexpr (std::is_same_v<M, std::vector<float>>) {
        return FieldKind::SingleArray;
    } else {
        static_assert(std::is_same_v<M, std::vector<std::string>>, "unsupported table field type");
        return FieldKind::StringArray;
    }
}

void ThrowIndexOutOfRange();

}  // namespace detail

template <class E>
void SetArrayElement(std::vector<E>& array, int index, const TableValue& value) {
    if (index < 0 || static_cast<size_t>(index) >= array.size()) detail::ThrowIndexOutOfRange();
    const E* element = std::get_if<E>(&value);
    if (element == nullptr) {
        throw TableTypeError(std::string("Object of type '") + TableValueTypeName(value) +
                             "' cannot be converted to the array's element type.");
    }
    array[static_cast<size_t>(index)] = *element;
}

// Declares one field of a row class: TableField("id", &Music_TableItem::id).
template <class Row, class M>
FieldInfo TableField(std::string fieldName, M Row::*member) {
    FieldInfo info;
    info.fieldName = std::move(fieldName);
    info.kind = detail::KindOf<M>();
    info.get = [member](const TableItem& item, int index) -> TableValue {
        const M& field = static_cast<const Row&>(item).*member;
        if constexpr (std::is_enum_v<M>) {
            return static_cast<int32_t>(field);
        } else if constexpr (std::is_same_v<M, std::vector<int32_t>> || std::is_same_v<M, std::vector<float>> ||
                             std::is_same_v<M, std::vector<std::string>>) {
            if (index < 0 || static_cast<size_t>(index) >= field.size()) return std::monostate{};
            return field[static_cast<size_t>(index)];
        } else {
            return field;
        }
    };
    info.set = [member](TableItem& item, int index, const TableValue& value) {
        M& field = static_cast<Row&>(item).*member;
        if constexpr (std::is_enum_v<M>) {
            field = static_cast<M>(ToFieldInt32(value));
        } else if constexpr (std::is_same_v<M, int32_t>) {
            field = ToFieldInt32(value);
        } else if constexpr (std::is_same_v<M, uint32_t>) {
            field = ToFieldUInt32(value);
        } else if constexpr (std::is_same_v<M, float>) {
            field = ToFieldSingle(value);
        } else if constexpr (std::is_same_v<M, std::string>) {
            field = ToFieldString(value);
        } else {
            SetArrayElement(field, index, value);
        }
    };
    return info;
}

}  // namespace game
