#include <gtest/gtest.h>

#include "tables/TextDecode.h"

namespace game {
namespace {

TEST(TextDecode, DropsOneLeadingByteOrderMark) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFid\tname", "id\tname"},
        {"id\tname", "id\tname"},
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // only the leading one is a mark
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"\xEF\xBBx", "\xEF\xBBx"},  // a cut-off mark is text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripUtf8Bom(c.in), c.out);
        EXPECT_EQ(StripUtf8Bom(std::string_view(c.in)), c.out);
    }
}

}  // namespace
}  // namespace game
