#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace game {

// The converted value of one cell (the "boxed" value the loader hands to the row fields). monostate is
// the empty box: no value was converted for the column.
using TableValue = std::variant<std::monostate, uint32_t, int32_t, float, std::string>;

// Raised when a value does not fit the field it is stored into; the text is what the loader logs.
class TableTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The type word of a boxed value, as messages name it ("uint", "int", "float", "string", "null").
const char* TableValueTypeName(const TableValue& value);

// The text a value is written back as. Floats use the shortest text that reads back to the same
// 32-bit value, so a written table reads back bit for bit.
std::string TableValueToText(const TableValue& value);
std::string FloatToText(float value);

// Cell parsers. Each gives the value, or sets `error` to the reason and gives nothing. Surrounding
// blanks are allowed, a leading "+" is allowed, and the whole text must be the number.
std::optional<uint32_t> ParseUInt32(std::string_view text, std::string& error);
std::optional<int32_t> ParseInt32(std::string_view text, std::string& error);
std::optional<float> ParseSingle(std::string_view text, std::string& error);

}  // namespace game
