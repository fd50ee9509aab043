/*
 * Exercises a keyed store of variant values that tells subscribers about changes, through its
 * process-wide instance. A test sets values and registers the fixture's recorder, which appends
 * each value it is called with to `seen`, so the length of `seen` is the number of notifications.
 * The order of Set and Register matters: a handler registered before the key has a value hears the
 * first Set, while one registered afterwards hears nothing until the value differs. The instance
 * is replaced around each test, because values and subscribers would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/DataMonitorCenter.h"

namespace {

using game::DataChangeHandler;
using game::DataMonitorCenter;
using game::DataValue;

class DataMonitorCenterTest : public ::testing::Test {
protected:
    void SetUp() override { DataMonitorCenter::ResetInstanceForTests(); }
    void TearDown() override { DataMonitorCenter::ResetInstanceForTests(); }
    DataMonitorCenter& hub() { return DataMonitorCenter::Instance(); }

    std::vector<DataValue> seen;
    // Holds the fixture's address, so it must not stay registered past the test; the reset in
    // TearDown drops it.
    DataChangeHandler recorder = [this](const DataValue& v) { seen.push_back(v); };
};

TEST_F(DataMonitorCenterTest, FirstSetOfUnknownKeyCallsNobodyAndStoresValue) {
    hub().Set("Score", 10);
    hub().Register("Score", recorder);
    EXPECT_TRUE(seen.empty());
    DataValue v;
    ASSERT_TRUE(hub().Get("Score", v));
    EXPECT_EQ(std::get<int>(v), 10);

    hub().Set("Score", 10);  // equal: nobody
    EXPECT_TRUE(seen.empty());
    hub().Set("Score", 11);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<int>(seen[0]), 11);
}

TEST_F(DataMonitorCenterTest, RegisterBeforeFirstSetIsCalledByFirstSetOnce) {
    hub().Register("Combo", recorder);
    // Starts as 3 to show that a failed Get overwrites the output with the empty alternative
    // instead of leaving it alone.
    DataValue v = 3;
    EXPECT_FALSE(hub().Get("Combo", v));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(v));

    hub().Set("Combo", 1);
    hub().Set("Combo", 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<int>(seen[0]), 1);
}

TEST_F(DataMonitorCenterTest, SameCallbackRegisteredTwiceIsCalledOncePerChange) {
    hub().Set("Score", 0);
    hub().Register("Score", recorder);
    DataChangeHandler copy = recorder;  // copies are the same subscriber
    hub().Register("Score", copy);
    hub().Set("Score", 5);
    EXPECT_EQ(seen.size(), 1u);

    hub().Unregister("Score", recorder);
    hub().Set("Score", 6);
    EXPECT_EQ(seen.size(), 1u);
}

// The first value is stored before the recorder is registered, so `seen` counts the second Set
// alone. An int 1 followed by a long long 1 is a change, because the variant holds another type.
// NaN after NaN is not, although `==` on floats would call them different.
TEST_F(DataMonitorCenterTest, ValueEqualityNeedsSameTypeAndValue) {
    struct Case {
        DataValue first, second;
        bool calls;
    };
    const float nan = std::nanf("");
    const std::vector<Case> cases = {
        {1, 1, false},
        {1, 1LL, true},
        {1.5f, 1.5f, false},
        {1.5f, 1.5, true},
        {nan, nan, false},
        {std::string("a"), std::string("a"), false},
        {std::string("a"), std::string("b"), true},
        {true, false, true},
        {0, false, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this, "k" would still hold the previous case's value and subscriber.
        DataMonitorCenter::ResetInstanceForTests();
        seen.clear();
        hub().Set("k", cases[i].first);
        hub().Register("k", recorder);
        hub().Set("k", cases[i].second);
        EXPECT_EQ(seen.size(), cases[i].calls ? 1u : 0u);
    }
}

TEST_F(DataMonitorCenterTest, ClearAllRegisterKeepsValueAndRemoveDropsAll) {
    hub().Register("BattleMedal", recorder);
    hub().Set("BattleMedal", 2);
    hub().ClearAllRegister("BattleMedal");
    hub().Set("BattleMedal", 3);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(hub().GetAs<int>("BattleMedal"), 3);

    hub().Register("BattleMedal", recorder);
    hub().Remove("BattleMedal");
    EXPECT_FALSE(hub().Contains("BattleMedal"));
    hub().Set("BattleMedal", 4);  // a new entry: nobody is called
    EXPECT_EQ(seen.size(), 1u);
    // The stored value is the int 4; GetAs does not convert, so asking for a float gives nothing.
    EXPECT_FALSE(hub().GetAs<float>("BattleMedal").has_value());

    // Calls on keys that never existed are harmless.
    hub().Unregister("nothing", recorder);
    hub().ClearAllRegister("nothing");
    hub().Remove("nothing");
}

TEST_F(DataMonitorCenterTest, SubscriberMayRemoveItsKeyWhileBeingCalled) {
    hub().Set("BattleProcess", 0.0f);
    int calls = 0;
    DataChangeHandler other = [&](const DataValue&) { ++calls; };
    DataChangeHandler remover = [&](const DataValue&) { hub().Remove("BattleProcess"); };
    // Registered ahead of `other`, so that in registration order the entry is already gone when
    // `other` is due.
    hub().Register("BattleProcess", remover);
    hub().Register("BattleProcess", other);
    hub().Set("BattleProcess", 0.5f);
    EXPECT_EQ(calls, 1);  // the change in progress still reaches everyone registered
    EXPECT_FALSE(hub().Contains("BattleProcess"));
}

TEST_F(DataMonitorCenterTest, ValuesOutliveOneBattle) {
    hub().Set("Score", 100);
    hub().Set("BattleMedalPercent", 0.25f);
    // A string literal is stored as std::string and must be read back as that type.
    hub().Set("name", "abc");
    EXPECT_EQ(hub().GetAs<int>("Score"), 100);
    EXPECT_EQ(hub().GetAs<float>("BattleMedalPercent"), 0.25f);
    EXPECT_EQ(hub().GetAs<std::string>("name"), "abc");
    EXPECT_FALSE(hub().GetAs<long long>("Score").has_value());
}

}  // namespace
