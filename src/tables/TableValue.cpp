/*
 * Converts table cells between text and typed values. The parsers trim the text, accept it when
 * the whole of it is a number, and otherwise return nothing with the reason in the error string.
 * Writing goes the other way and picks the format by the variant's index. The case numbers
 * therefore follow the order of the alternatives in TableValue, and a change to that order has to
 * be made in both switches here.
 */
#include "tables/TableValue.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace game {
namespace {

constexpr const char* FORMAT_ERROR = "Input string was not in a correct format.";

std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

const char* TableValueTypeName(const TableValue& value) {
    switch (value.index()) {
        case 1: return "uint";
        case 2: return "int";
        case 3: return "float";
        case 4: return "string";
        default: return "null";
    }
}

std::string FloatToText(float value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same float. It
    // adds no terminating zero, so the end comes from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string TableValueToText(const TableValue& value) {
    switch (value.index()) {
        case 1: return std::to_string(std::get<uint32_t>(value));
        case 2: return std::to_string(std::get<int32_t>(value));
        case 3: return FloatToText(std::get<float>(value));
        case 4: return std::get<std::string>(value);
        default: return std::string();
    }
}

std::optional<uint32_t> ParseUInt32(std::string_view text, std::string& error) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Once one sign is removed only digits may remain, so an empty text, "+-5" and "1.0" all stop
    // here. What is left for from_chars to report is a number too large for the type.
    if (!AllDigits(text)) {
        error = FORMAT_ERROR;
        return std::nullopt;
    }
    uint32_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // "-0" is zero; any other negative number does not fit.
    if (result.ec == std::errc::result_out_of_range || (negative && value != 0)) {
        error = "Value was either too large or too small for a UInt32.";
        return std::nullopt;
    }
    return value;
}

std::optional<int32_t> ParseInt32(std::string_view text, std::string& error) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!AllDigits(text)) {
        error = FORMAT_ERROR;
        return std::nullopt;
    }
    // Parse the magnitude wide so that -2147483648 fits.
    uint64_t magnitude = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The negative side reaches one further than the positive: "-2147483648" is accepted,
    // "2147483648" is refused.
    const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (result.ec == std::errc::result_out_of_range || magnitude > limit) {
        error = "Value was either too large or too small for an Int32.";
        return std::nullopt;
    }
    // Negated in 64 bits, because the magnitude 2147483648 does not fit an int32_t before its sign
    // is applied.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

std::optional<float> ParseSingle(std::string_view text, std::string& error) {
    text = TrimBlanks(text);
    std::string_view body = text;
    // from_chars does not accept a leading "+", so it is dropped first.
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    // from_chars takes "-" itself; a sign after a "+" ("+-1") is not a number.
    if (body.empty() || body.front() == '+' || (text.front() == '+' && body.front() == '-')) {
        error = FORMAT_ERROR;
        return std::nullopt;
    }
    float value = 0.0f;
    auto result = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        error = "Value was either too large or too small for a Single.";
        return std::nullopt;
    }
    // from_chars stops at the first character it cannot use and still reports success, so "1.5x"
    // is caught by comparing the end pointer.
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
        error = FORMAT_ERROR;
        return std::nullopt;
    }
    return value;
}

}  // namespace game
