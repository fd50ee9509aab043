/*
 * Checks text and number helpers that keep no state between calls: shortening large numbers to a
 * symbol such as K or M, cutting out bracketed text, comparing floats and reading the current
 * second. The shortening is tested with machine integers and with decimal strings too long for
 * them, and both forms must agree on rounding and symbols.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/ExtensionClass.h"
#include "app/VexaUtil.h"

namespace {

using game::ExtensionClass;

TEST(ExtensionClassSymbols, AbbreviatesLargeNumbers) {
    struct Case {
        long long value;
        int digits;
        long long minSymbol;
        const char* text;
    };
    // A value below `minSymbol` is written in full, but the threshold is capped at a million:
    // 2000000 is shortened even with a threshold of 5000000. `digits` is an upper limit, since
    // trailing zeros are dropped. Digits below the last whole thousand are cut before rounding, so
    // 1234567 becomes 1234 / 1000 = 1.234.
    const Case cases[] = {
        {999, 0, 500, "999"},
        {1000, 0, 500, "1K"},
        {1000, 0, 5000, "1000"},        // below the caller's threshold
        {5000, 2, 5000000, "5000"},     // threshold above a million counts as a million
        {2000000, 2, 5000000, "2M"},
        {1234567, 2, 1000, "1.23M"},
        {1234567, 3, 1000, "1.234M"},   // whole thousands are cut off first: 1234 / 1000
        {1500, 0, 1000, "2K"},          // "#" rounds a half away from zero
        {1250, 1, 1000, "1.3K"},
        {1999999, 2, 1000, "2M"},       // 1999/1000 rounds up to 2
        {-1234567, 1, 1000, "-1.2M"},
        {-999, 0, 1, "-999"},
        {1000, 9, 1, "1K"},             // decimals clamped to three
        {1500, -2, 1, "2K"},            // and to none
        {1234000000LL, 1, 1000, "1.2B"},
        {1234000000000LL, 1, 1000, "1.2T"},
        {1000000000000000LL, 0, 1000, "1AA"},
        {LLONG_MAX, 2, 1000, "9.22AB"},
        {LLONG_MIN, 2, 1000, "-9.22AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ExtensionClass::ToSymbolString(c.value, c.digits, c.minSymbol), c.text);
    }
    EXPECT_EQ(ExtensionClass::ToSymbolString(1234567, 2, 1000), "1.23M");
    // INT_MIN has no positive counterpart in int, so its sign cannot be removed in that type.
    EXPECT_EQ(ExtensionClass::ToSymbolString(INT_MIN, 0, 1000), "-2B");
}

TEST(ExtensionClassSymbols, ArbitraryPrecisionIntegers) {
    EXPECT_EQ(ExtensionClass::ToSymbolString("1234567", 2, 1000), "1.23M");
    // 10^30: ten divisions by a thousand, symbol index 9 is "AF" (10^15 is "AA").
    EXPECT_EQ(ExtensionClass::ToSymbolString("1000000000000000000000000000000", 0, 1000), "1AF");
    // Leading zeros are ignored: -0001500 is -1500, hence -1.5K.
    EXPECT_EQ(ExtensionClass::ToSymbolString("-0001500", 1, 1000), "-1.5K");
    EXPECT_EQ(ExtensionClass::ToSymbolString("-0", 1, 1000), "0");
    // Text that is not an integer comes back unchanged.
    EXPECT_EQ(ExtensionClass::ToSymbolString("12a", 1, 1000), "12a");
}

TEST(ExtensionClassBrackets, ExtractsTheFirstBracketedText) {
    EXPECT_EQ(ExtensionClass::ExtractBracketStr("a(bc)d", "(", ")"), "bc");
    EXPECT_EQ(ExtensionClass::ExtractBracketStr("x[1][2]", "[", "]"), "1");
    // These brackets take several bytes in UTF-8, so the cut must skip the bracket's full length,
    // not one byte.
    EXPECT_EQ(ExtensionClass::ExtractBracketStr("名【字】", "【", "】"), "字");
    struct Bad {
        const char *content, *left, *right;
    };
    // Four ways to fail: nothing between the brackets, no brackets, no closing one, and a closing
    // one before the opening one.
    for (auto b : {Bad{"a()d", "(", ")"}, Bad{"abc", "(", ")"}, Bad{"a(bc", "(", ")"}, Bad{"a)b(c", "(", ")"}}) {
        try {
            ExtensionClass::ExtractBracketStr(b.content, b.left, b.right);
            ADD_FAILURE() << b.content;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("括号数据提取失败:") + b.content + "," + b.left + "," + b.right);
        }
    }
}

TEST(ExtensionClassMisc, ApproximatelyEqualAndSecondStamp) {
    EXPECT_TRUE(ExtensionClass::ApproximatelyEqual(1.0f, 1.00005f));
    EXPECT_TRUE(ExtensionClass::ApproximatelyEqual(-2.0f, -2.0f));
    // Together with the first check, this places the tolerance between about 0.00005 and 0.0002.
    EXPECT_FALSE(ExtensionClass::ApproximatelyEqual(1.0f, 1.0002f));
    long long a = ExtensionClass::GetTimeStampInSecond(42);
    // The argument 42 does not affect the result; one second of slack covers a tick between the
    // two clock reads.
    EXPECT_LE(std::llabs(a - game::VexaUtil::GetTimeStamp(true)), 1);
}

}  // namespace
