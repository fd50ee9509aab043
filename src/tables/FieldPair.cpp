/*
 * Ties a name to a field descriptor and an element index, and forwards reads and writes to the
 * descriptor's functions. Both constructors throw on a null field, so the accessors need no check.
 */
#include "tables/FieldPair.h"

#include <stdexcept>

namespace game {
namespace {

[[noreturn]] void ThrowMissingField(const std::string& name) {
    throw std::runtime_error("get FieldPair [" + name + "]");
}

}  // namespace

FieldPair::FieldPair(const FieldInfo* field, std::string name_) : name(std::move(name_)), filed(field) {
    // Uses the member, since name_ has already been moved from.
    if (filed == nullptr) ThrowMissingField(name);
}

FieldPair::FieldPair(const FieldInfo* field, int fieldIndex_, std::string name_)
    : name(std::move(name_)), filed(field), fieldIndex(fieldIndex_) {
    if (filed == nullptr) ThrowMissingField(name);
    switch (filed->kind) {
        case FieldKind::Int32Array: type = ArrayType::eInt32; break;
        case FieldKind::SingleArray: type = ArrayType::eSingle; break;
        case FieldKind::StringArray: type = ArrayType::eString; break;
        default:
            throw std::logic_error("field " + filed->fieldName + " bound as an array is not an array");
    }
}

void FieldPair::setValue(TableItem& obj, const TableValue& val) const { filed->set(obj, fieldIndex, val); }

// For an array field, an index out of range reads as an empty value, while setValue throws.
TableValue FieldPair::getValue(const TableItem& obj) const { return filed->get(obj, fieldIndex); }

}  // namespace game
