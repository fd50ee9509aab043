/*
 * Helpers for writing a table back as text. ColumnFor derives a column's name and type from a row
 * field, TypeWord supplies the word for that type, and EscapeCell keeps a cell's text from
 * breaking the line and column layout.
 */
#include "tables/Table.h"

namespace game::table_write {

std::string TypeWord(TableLoader::eColumType type) {
    switch (type) {
        case TableLoader::eColumType::eUInt: return "uint";
        case TableLoader::eColumType::eInt: return "int";
        case TableLoader::eColumType::eFloat: return "float";
        case TableLoader::eColumType::eString: return "string";
    }
    return "stringlist";
}

// A line break becomes a backslash and an "n", while a carriage return or tab becomes a space and
// cannot be recovered on reading.
std::string EscapeCell(const std::string& text) {
    if (text.find_first_of("\n\r\t") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

TableLoader::type ColumnFor(const FieldPair& field) {
    TableLoader::type column;
    column._name = field.name;
    FieldKind kind = field.filed->kind;
    // An index of 0 or more means the column holds one element of an array field, so the element
    // type replaces the field's own kind.
    if (field.fieldIndex >= 0) {
        kind = field.type == FieldPair::ArrayType::eInt32    ? FieldKind::Int32
               : field.type == FieldPair::ArrayType::eSingle ? FieldKind::Single
                                                             : FieldKind::String;
    }
    switch (kind) {
        case FieldKind::UInt32: column.mType = TableLoader::eColumType::eUInt; break;
        case FieldKind::Int32: column.mType = TableLoader::eColumType::eInt; break;
        case FieldKind::Single: column.mType = TableLoader::eColumType::eFloat; break;
        default: column.mType = TableLoader::eColumType::eString; break;
    }
    column._type = TypeWord(column.mType);
    return column;
}

}  // namespace game::table_write
