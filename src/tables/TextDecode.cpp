/*
 * Removes one leading UTF-8 mark; a text shorter than the mark compares unequal and comes back as
 * it was.
 */
#include "tables/TextDecode.h"

namespace game {

std::string StripUtf8Bom(std::string text) {
    if (text.compare(0, UTF8_BOM.size(), UTF8_BOM) == 0) text.erase(0, UTF8_BOM.size());
    return text;
}

std::string_view StripUtf8Bom(std::string_view text) {
    if (text.substr(0, UTF8_BOM.size()) == UTF8_BOM) text.remove_prefix(UTF8_BOM.size());
    return text;
}

}  // namespace game
