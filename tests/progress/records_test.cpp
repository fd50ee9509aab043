/*
 * Pins the JSON form of the player and song records, along with the reading of medal levels and
 * ids. Records are filled by hand or by InitWithJson, and GetJsonData gives the text or tree to
 * compare. Missing members keep their defaults and unknown ones are skipped, but a wrong type
 * makes the read throw, except for createTime, which falls back to an old date. The names and
 * their order in the expected strings are the stored format, so a changed name would no longer
 * match saves already written.
 */
#include <gtest/gtest.h>

#include "progress/Guid.h"
#include "progress/PlayerData.h"
#include "progress/StageData.h"

namespace {

using game::AthleticData;
using game::DateTime;
using game::Guid;
using game::PlayerData;
using game::StageData;
using Json = game::ModelDataBase::Json;

TEST(PlayerDataJson, FreshRecordWritesEveryMemberInOrderAndReadsBack) {
    PlayerData fresh;
    Json j = fresh.GetJsonData();
    EXPECT_EQ(j.dump(),
              "{\"guid\":\"00000000-0000-0000-0000-000000000000\",\"createTime\":\"0001-01-01 00:00:00\","
              "\"gold\":150,\"curSceneID\":1,\"curStageID\":1,\"stage_datas\":[],\"athleticsDatas\":[]}");
    PlayerData back;
    // Changed first so that the checks below show the values were read and not merely left at
    // their defaults.
    back.gold = 1;
    back.guid = Guid::NewGuid();
    ASSERT_TRUE(back.InitWithJson(Json::parse(j.dump())));
    EXPECT_TRUE(back.guid.IsEmpty());
    EXPECT_EQ(back.createTime, DateTime());
    EXPECT_EQ(back.gold, 150);
    EXPECT_EQ(back.curSceneID, 1);
    EXPECT_EQ(back.curStageID, 1);
}

TEST(PlayerDataJson, FullRecordRoundTripsWithStageOrder) {
    PlayerData p;
    p.guid = Guid::Parse("0123abcd-4567-89ef-0123-456789abcdef");
    p.createTime = DateTime::FromParts(2023, 7, 14);
    p.gold = 15;
    p.curStageID = 7;
    // The ids are neither rising nor falling, so a container that sorts by id would fail the order
    // check at the end.
    for (int id : {5, 2, 9}) {
        StageData s;
        s.stageID = id;
        s.finish = id == 2;
        s.maxScore = id * 100;
        s.finishTimes = 3;
        s.enterTimes = 4;
        s.enterTimesAfterUnlock = 2;
        s.stars = id % 7;
        s.isUnlock = id != 9;
        p.stageDatas.Set(id, s);
    }
    AthleticData a;
    a.musicId = 4;
    a.winCount = 2;
    a.enterTimes = 5;
    a.maxScore = 99;
    p.athleticsDatas.Set(4, a);

    Json j = p.GetJsonData();
    // Some stored names differ from the fields: enterTimesAfterUnlock is written as
    // enterTimesUnlock, isUnlock as unlock and musicId as musicID.
    EXPECT_EQ(j["stage_datas"][0].dump(),
              "{\"stageID\":5,\"finish\":false,\"maxScore\":500,\"finishTimes\":3,\"enterTimes\":4,"
              "\"enterTimesUnlock\":2,\"stars\":5,\"unlock\":true}");
    EXPECT_EQ(j["athleticsDatas"][0].dump(), "{\"musicID\":4,\"winCount\":2,\"enterTimes\":5,\"maxScore\":99}");

    PlayerData back;
    back.InitWithJson(Json::parse(j.dump()));
    EXPECT_EQ(back.GetJsonData(), j);
    std::vector<int> order;
    for (auto& [id, s] : back.stageDatas) order.push_back(id);
    EXPECT_EQ(order, (std::vector<int>{5, 2, 9}));
    // Losses are not stored but worked out from what is: 5 entries less 2 wins leave 3.
    EXPECT_EQ(back.athleticsDatas.Find(4)->loseCount(), 3);
}

TEST(PlayerDataJson, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    PlayerData p;
    p.InitWithJson(Json::parse(R"({"curStageID":3,"extra":[1,2],"stage_datas":[{"stageID":8,"other":"x"}]})"));
    EXPECT_EQ(p.gold, 150);
    EXPECT_EQ(p.curStageID, 3);
    const StageData* s = p.stageDatas.Find(8);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->finish);
    EXPECT_EQ(s->maxScore, 0);
    EXPECT_EQ(s->stars, 0);
    EXPECT_FALSE(s->isUnlock);
}

TEST(PlayerDataJson, LaterStageWithSameIdReplacesEarlierInPlace) {
    PlayerData p;
    p.InitWithJson(Json::parse(
        R"({"stage_datas":[{"stageID":1,"maxScore":10},{"stageID":2,"maxScore":20},{"stageID":1,"maxScore":30}],
            "athleticsDatas":[{"musicID":3,"winCount":1},{"musicID":3,"winCount":2}]})"));
    ASSERT_EQ(p.stageDatas.size(), 2u);
    EXPECT_EQ(p.stageDatas.Find(1)->maxScore, 30);
    // Song 1 takes the values of its last entry but keeps its first position, ahead of song 2.
    EXPECT_EQ(p.stageDatas.begin()->first, 1);
    ASSERT_EQ(p.athleticsDatas.size(), 1u);
    EXPECT_EQ(p.athleticsDatas.Find(3)->winCount, 2);
}

TEST(PlayerDataJson, WrongMemberTypesFailTheRead) {
    // Every text is valid JSON, so the throw comes from InitWithJson and not from the parser.
    // Numbers are not bent to fit: 1.5 is not cut to 1, 10000000000 does not fit a 32-bit int, and
    // 1 does not pass for true.
    const char* bad[] = {
        R"({"gold":"15"})",
        R"({"gold":1.5})",
        R"({"gold":10000000000})",
        R"({"curSceneID":true})",
        R"({"guid":"not-a-guid"})",
        R"({"guid":5})",
        R"({"stage_datas":{"stageID":1}})",
        R"({"stage_datas":[5]})",
        R"({"stage_datas":[{"stageID":1,"finish":1}]})",
        R"({"stage_datas":[{"stageID":1,"unlock":"true"}]})",
        R"({"athleticsDatas":[{"musicID":"1"}]})",
        R"([1,2])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        PlayerData p;
        EXPECT_ANY_THROW(p.InitWithJson(Json::parse(text)));
    }
}

TEST(PlayerDataJson, CreateTimeReadsLenientlyAndFallsBackFarInThePast) {
    PlayerData p;
    p.InitWithJson(Json::parse(R"({"createTime":"2022/3/4 0:00:00"})"));
    EXPECT_EQ(p.createTime, DateTime::FromParts(2022, 3, 4));
    // An unreadable date does not cost the player the whole save, not even when it is a number.
    // The fallback lies about 27 years back, so such a player does not pass for one created today.
    for (const char* text : {R"({"createTime":"someday"})", R"({"createTime":12345})"}) {
        PlayerData q;
        q.InitWithJson(Json::parse(text));
        EXPECT_EQ(q.createTime, DateTime::Today().AddDays(-9999)) << text;
    }
    // What is written reads back exactly.
    PlayerData r;
    r.createTime = DateTime::Today();
    PlayerData s;
    s.InitWithJson(Json::parse(r.GetJsonData().dump()));
    EXPECT_EQ(s.createTime, r.createTime);
}

TEST(StageDataMedals, StarsAndCrownsFromTheMedalLevel) {
    struct Case {
        int stars, starCount, crowns;
        bool unlock, videoFree;
    };
    // Levels up to 3 are stars and those above are crowns, each held between 0 and 3: level 5
    // gives 3 stars and 2 crowns, level 9 no more than level 6. In the last row isUnlock alone is
    // enough, with no medal at all.
    const Case cases[] = {
        {-1, 0, 0, false, false}, {0, 0, 0, false, false}, {2, 2, 0, false, false}, {3, 3, 0, false, false},
        {5, 3, 2, false, false},  {6, 3, 3, false, true},  {9, 3, 3, false, true},  {0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        StageData s;
        s.stars = c.stars;
        s.isUnlock = c.unlock;
        EXPECT_EQ(s.StarCount(), c.starCount);
        EXPECT_EQ(s.CrownCount(), c.crowns);
        EXPECT_EQ(s.IsVedioOnceUnlock(), c.videoFree);
    }
}

TEST(GuidText, ReadsCommonFormsAndWritesLowercaseGroups) {
    const std::string d = "0123abcd-4567-89ef-0123-456789abcdef";
    for (std::string text : {d, std::string("0123ABCD456789EF0123456789ABCDEF"), "{" + d + "}", "(" + d + ")"}) {
        auto g = Guid::TryParse(text);
        ASSERT_TRUE(g.has_value()) << text;
        EXPECT_EQ(g->ToString(), d);
    }
    // Among the refused forms are one digit too few, a plus sign in place of a hyphen, the letter
    // g, which is no hex digit, and a brace that is never closed.
    for (const char* text : {"", "0123abcd-4567-89ef-0123-456789abcde", "0123abcd+4567-89ef-0123-456789abcdef",
                             "g123abcd-4567-89ef-0123-456789abcdef", "{0123abcd-4567-89ef-0123-456789abcdef"}) {
        EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
    }
    Guid a = Guid::NewGuid(), b = Guid::NewGuid();
    EXPECT_NE(a, b);
    // Eight digits, a hyphen, four digits and another hyphen fill positions 0 to 13, so 14 is the
    // first digit of the third group, which holds the version: 4 for a random id.
    EXPECT_EQ(a.ToString()[14], '4');
    EXPECT_EQ(Guid::Parse(a.ToString()), a);
}

}  // namespace
