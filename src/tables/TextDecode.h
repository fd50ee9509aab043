#pragma once
#include <string>
#include <string_view>

namespace game {

// The three bytes a UTF-8 byte-order mark is written as.
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Text resources saved by some editors start with a byte-order mark. Left in place it would glue itself
// to the first column's name, so the id column would never bind. Decoding drops one leading mark, as
// common text decoders do; a mark anywhere else is ordinary text.
std::string StripUtf8Bom(std::string text);
std::string_view StripUtf8Bom(std::string_view text);
inline std::string StripUtf8Bom(const char* text) { return StripUtf8Bom(std::string(text)); }

}  // namespace game
