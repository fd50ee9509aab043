// The row dictionary: file order, first key wins, removal re-indexes, and lookups stay right as the
// index grows well past its first size and after removals in the middle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/OrderedDictionary.h"

namespace {

using Dict = game::OrderedDictionary<std::string, int>;

std::vector<std::string> Keys(const Dict& d) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : d) keys.push_back(k);
    return keys;
}

TEST(OrderedDictionary, KeepsOrderFirstValueAndFindsEveryKeyThroughGrowthAndRemoval) {
    Dict d;
    EXPECT_EQ(d.Find("1"), nullptr) << "an empty dictionary finds nothing";
    EXPECT_FALSE(d.Remove("1"));
    const int n = 5000;  // many times the first index size
    for (int i = n; i >= 1; --i) ASSERT_TRUE(d.TryAdd(std::to_string(i), i));
    EXPECT_FALSE(d.TryAdd("77", -1)) << "a repeated key is refused";
    ASSERT_EQ(*d.Find("77"), 77) << "and the first value kept";
    EXPECT_EQ(Keys(d).front(), std::to_string(n));
    EXPECT_EQ(Keys(d).back(), "1");

    // Remove every third key; the rest keep their order and values, the removed are gone.
    for (int i = 3; i <= n; i += 3) ASSERT_TRUE(d.Remove(std::to_string(i)));
    for (int i = 1; i <= n; ++i) {
        const int* v = d.Find(std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, i);
        }
    }
    std::vector<std::string> keys = Keys(d);
    EXPECT_EQ(keys.size(), static_cast<size_t>(n - n / 3));
    EXPECT_EQ(keys[0], std::to_string(n)) << "5000 is not a multiple of three";
    EXPECT_EQ(keys[1], "4999");
    EXPECT_EQ(keys[2], "4997");

    // A key added after removals goes at the end; FindOrAdd and Set reach the same slot.
    d.Set("3", 33);
    EXPECT_EQ(Keys(d).back(), "3");
    d.FindOrAdd("3") += 1;
    EXPECT_EQ(*d.Find("3"), 34);
    d.Clear();
    EXPECT_TRUE(d.Empty());
    EXPECT_EQ(d.Find("3"), nullptr);
    d.Reserve(100);
    EXPECT_TRUE(d.TryAdd("3", 3));
    EXPECT_EQ(*d.Find("3"), 3);
}

}  // namespace
