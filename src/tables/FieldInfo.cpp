/*
 * Unboxes table values into the C++ types of row fields and names the field kinds for messages.
 * The setters built by TableField pick a converter by the field's type; each gives zero or an
 * empty string for an empty value and throws TableTypeError for a type it does not take.
 */
#include "tables/FieldInfo.h"

namespace game {
namespace {

// Being noreturn lets the converters end with this call instead of a return value.
[[noreturn]] void ThrowMismatch(const TableValue& value, const char* target) {
    throw TableTypeError(std::string("Object of type '") + TableValueTypeName(value) +
                         "' cannot be converted to type '" + target + "'.");
}

}  // namespace

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Int32: return "int";
        case FieldKind::UInt32: return "uint";
        case FieldKind::Single: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Int32Array: return "int[]";
        case FieldKind::SingleArray: return "float[]";
        case FieldKind::StringArray: return "string[]";
    }
    // Reached only by a value outside the enumerators.
    return "int";
}

bool IsArrayKind(FieldKind kind) {
    return kind == FieldKind::Int32Array || kind == FieldKind::SingleArray || kind == FieldKind::StringArray;
}

int32_t ToFieldInt32(const TableValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0;
    // Signedness must match too: a boxed uint32_t 5 is refused here, just as ToFieldUInt32 refuses
    // an int32_t.
    if (const auto* v = std::get_if<int32_t>(&value)) return *v;
    ThrowMismatch(value, "int");
}

uint32_t ToFieldUInt32(const TableValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (const auto* v = std::get_if<uint32_t>(&value)) return *v;
    ThrowMismatch(value, "uint");
}

float ToFieldSingle(const TableValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0.0f;
    if (const auto* v = std::get_if<float>(&value)) return *v;
    // Whole numbers widen into a float field, as assigning a boxed number by reflection allows.
    if (const auto* v = std::get_if<int32_t>(&value)) return static_cast<float>(*v);
    // Above 2^24 a float cannot hold every whole number: 16777217 becomes 16777216.
    if (const auto* v = std::get_if<uint32_t>(&value)) return static_cast<float>(*v);
    ThrowMismatch(value, "float");
}

std::string ToFieldString(const TableValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return std::string();
    if (const auto* v = std::get_if<std::string>(&value)) return *v;
    ThrowMismatch(value, "string");
}

namespace detail {
// SetArrayElement indexes the vector right after its range check, so this must never return.
void ThrowIndexOutOfRange() { throw TableTypeError("Index was outside the bounds of the array."); }
}  // namespace detail

}  // namespace game
