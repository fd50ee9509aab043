/*
 * Tests the player's save store against real files in a temporary folder: a main file, op.d0, and
 * a backup, op.d1. A store is constructed, Init loads what is on disk or creates and saves a new
 * player, and later saves first pass the previous main file on to the backup. Restarts are
 * imitated by making another store on the same folder. Several tests damage or delete files
 * between two starts, then check which save is loaded and what remains on disk. The Dirty flag and
 * the encoding switch are static, so they carry over from one store and test to the next.
 */
#include <gtest/gtest.h>

#include <regex>

#include "app/VexaUtil.h"
#include "engine/core/Log.h"
#include "progress/Models.h"
#include "progress/ProgressTestUtil.h"

namespace {

using engine::LogLevel;
using game::Models;
using Json = game::ModelDataBase::Json;
using progress_test::ReadAll;
using progress_test::TempDir;
namespace fs = std::filesystem;
using progress_test::WriteAll;

// The UTF-8 byte order mark. It is three bytes long, hence the cuts at 3 when a save is parsed.
const std::string BOM = "\xEF\xBB\xBF";

// A wrong mark is only recorded as a failure, since a function that returns a value cannot use
// ASSERT. Missing or unparsable text then throws, which also fails the calling test.
Json ReadSave(const std::string& path) {
    std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(0, 3), BOM);
    return Json::parse(text.substr(3));
}

// A store that has just started in `dir`, as the game starts it.
std::unique_ptr<Models> Start(const TempDir& dir) {
    // A caller that ignores the result destroys the store at once, leaving only its files, as
    // after a finished run.
    auto m = std::make_unique<Models>(dir.str());
    m->Init();
    return m;
}

class ModelsTest : public ::testing::Test {
protected:
    // Dirty is static and may still be set by an earlier test. The folder needs no such care,
    // because each test gets its own fixture object.
    void SetUp() override { Models::ModelDataBase::Dirty = false; }
    TempDir dir;
    std::string main() const { return dir.File("op.d0"); }
    std::string bak() const { return dir.File("op.d1"); }
};

TEST_F(ModelsTest, FirstStartWritesOneNewPlayer) {
    engine::LogCapture cap;
    auto m = Start(dir);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Local Save Not Found"));
    // There is no backup yet, because no earlier main file existed to pass on.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"op.d0"});

    Json j = ReadSave(main());
    EXPECT_EQ(ReadAll(main()), BOM + j.dump());  // compact JSON behind the mark
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    // Comparing vectors checks the order of the keys as well as their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"__last", "uid", "user", "__version", "__fileId"}));
    EXPECT_EQ(j["__fileId"], "");
    EXPECT_EQ(j["uid"], "1000");
    EXPECT_EQ(j["__version"], "1");
    EXPECT_EQ(j["user"]["gold"], 15);
    EXPECT_EQ(j["user"]["createTime"], game::DateTime::Today().ToString());
    EXPECT_FALSE(game::Guid::Parse(j["user"]["guid"].get<std::string>()).IsEmpty());
    long long now = game::VexaUtil::GetTimeStamp(false);
    EXPECT_LE(std::llabs(j["__last"].get<long long>() - now), 5000);

    EXPECT_TRUE(m->GetIsNew());  // nothing was loaded in this run
    // The save has no file id yet, and the first timestamp goes with that id, as the next test
    // shows.
    EXPECT_EQ(m->GetFirstTimestamp(), 0);
}

TEST_F(ModelsTest, SecondStartLoadsMakesAnIdAndBacksUpThePreviousSave) {
    Start(dir);
    std::string first = ReadAll(main());

    engine::LogCapture cap;
    auto m = Start(dir);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Load Local Save!!!" + main()));
    EXPECT_FALSE(m->GetIsNew());
    EXPECT_EQ(m->GetPlayerData().gold, 15);
    EXPECT_EQ(ReadAll(main()), first);  // loading writes nothing

    std::smatch match;
    std::string id = m->GetSaveFileId();
    // The id is two hexadecimal numbers: the creation time in milliseconds and a random part. Both
    // are parsed in base 16, so a part "FF" would read as 255.
    ASSERT_TRUE(std::regex_match(id, match, std::regex("([0-9A-F]+)-([0-9A-F]+)")));
    long long ms = std::stoll(match[1], nullptr, 16);
    long long r = std::stoll(match[2], nullptr, 16);
    EXPECT_LE(std::llabs(ms - game::VexaUtil::GetTimeStamp(false)), 5000);
    EXPECT_GE(r, 10000000);
    EXPECT_LT(r, 99999999);
    // This timestamp is in seconds: an id made at 1700000000000 ms gives 1700000000.
    EXPECT_EQ(m->GetFirstTimestamp(), ms / 1000);

    m->GetPlayerData().gold = 40;
    ASSERT_TRUE(m->SaveToFile(true));
    // The backup must be the old file byte for byte, so it still has the empty id while the new
    // main file carries the generated one.
    EXPECT_EQ(ReadAll(bak()), first);
    EXPECT_EQ(ReadSave(main())["__fileId"], id);
    EXPECT_EQ(ReadSave(main())["user"]["gold"], 40);

    // The id stays once it is in the file.
    auto again = Start(dir);
    EXPECT_EQ(again->GetSaveFileId(), id);
}

TEST_F(ModelsTest, SaveRequestsAndForceFlag) {
    auto m = Start(dir);
    std::string before = ReadAll(main());
    // Without force a save needs Dirty, which is clear here, so the call reports false and leaves
    // the files alone.
    EXPECT_FALSE(m->SaveToFile(false));
    m->Update();  // nothing requested
    EXPECT_EQ(ReadAll(main()), before);
    EXPECT_FALSE(fs::exists(bak()));

    m->SetUid("2001");
    EXPECT_TRUE(Models::Dirty);
    // The notification only records the request; the following Update writes the file and clears
    // both flags.
    m->NotifySaveData();
    m->Update();
    EXPECT_FALSE(m->needSaveData);
    EXPECT_FALSE(Models::Dirty);
    EXPECT_EQ(ReadSave(main())["uid"], "2001");
    EXPECT_EQ(ReadAll(bak()), before);
}

TEST_F(ModelsTest, RemoveSaveDeletesBothAndTheNextStartIsNew) {
    auto m = Start(dir);
    m->SaveToFile(true);
    ASSERT_TRUE(fs::exists(bak()));
    engine::LogCapture cap;
    m->RemoveSave();
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "===>Remove Save:" + main()));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "===>Remove Bak Save:" + bak()));
    EXPECT_TRUE(dir.Names().empty());
    // Drops the messages of the first store so that the check below can only match the new start.
    cap.Clear();
    Start(dir);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Local Save Not Found"));
}

TEST_F(ModelsTest, ReadsOptionalDataAndDefaultsButNeverWritesData) {
    // Written by hand without the mark, which the loader accepts too. The fields left out show the
    // defaults.
    WriteAll(main(), R"({"__last":1700000000000,"user":{"curStageID":4},"_data":{"a":"1","b":"x"},"zzz":1})");
    auto m = Start(dir);
    // A loaded record without gold gets 150, while a newly created player gets 15, so this also
    // proves the file was loaded.
    EXPECT_EQ(m->GetPlayerData().gold, 150);  // the record's own default
    EXPECT_EQ(m->GetPlayerData().curStageID, 4);
    EXPECT_EQ(m->GetUid(), "1000");
    EXPECT_EQ(m->GetVersion(), 1);
    EXPECT_EQ(m->GetLastTimestamp(), 1700000000000);
    EXPECT_EQ(m->GetData("a"), "1");
    EXPECT_FALSE(m->GetData("c").has_value());

    Models::Dirty = false;
    m->SetData("", "ignored");
    EXPECT_FALSE(Models::Dirty);
    m->SetData("c", "3");
    EXPECT_TRUE(Models::Dirty);
    // Cleared between calls so that each check sees only the effect of the call just before it.
    Models::Dirty = false;
    EXPECT_FALSE(m->RemoveData("none"));
    EXPECT_FALSE(Models::Dirty);
    EXPECT_TRUE(m->RemoveData("a"));
    EXPECT_TRUE(Models::Dirty);

    m->SaveToFile(true);
    // The entry "b" was never removed, so the section is missing because it is not saved, not
    // because it is empty.
    EXPECT_FALSE(ReadSave(main()).contains("_data"));
    EXPECT_FALSE(ReadSave(main()).contains("zzz"));
}

TEST_F(ModelsTest, TruncatedMainFallsBackToBackupAndKeepsBothSafe) {
    auto m = Start(dir);
    m->GetPlayerData().gold = 77;
    m->SaveToFile(true);  // backup: gold 15, main: gold 77
    m->GetPlayerData().gold = 88;
    m->SaveToFile(true);  // backup: gold 77, main: gold 88
    std::string goodBak = ReadAll(bak());
    // Half of the text leaves the outer braces open, so parsing must fail.
    std::string damaged = ReadAll(main()).substr(0, ReadAll(main()).size() / 2);
    WriteAll(main(), damaged);

    engine::LogCapture cap;
    auto again = Start(dir);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Load Local Bak Save!!!"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Json Error: " + main()));
    EXPECT_EQ(again->GetPlayerData().gold, 77);

    // The damaged file sits under a new name that the log gives, byte for byte.
    std::string kept;
    for (auto& n : dir.Names())
        if (n.rfind("op.d0.bad-", 0) == 0) kept = dir.File(n);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadAll(kept), damaged);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Unreadable save " + main() + " kept as " + kept));

    // The first save after that must not put the damaged file over the good backup.
    again->GetPlayerData().gold = 90;
    // The damaged file was moved away during loading, so there is no main file to pass on and the
    // backup keeps gold 77.
    ASSERT_TRUE(again->SaveToFile(true));
    EXPECT_EQ(ReadAll(bak()), goodBak);
    EXPECT_EQ(ReadSave(main())["user"]["gold"], 90);
    // From then on the backup is the save before the latest again.
    again->SaveToFile(true);
    // Now a readable main file with gold 90 existed before the save, so it replaces 77 in the
    // backup.
    EXPECT_EQ(ReadSave(bak())["user"]["gold"], 90);
}

TEST_F(ModelsTest, MainThatParsesButHoldsBadValuesIsUnusableToo) {
    // The first five are objects with a value of the wrong type or form, the next three are valid
    // JSON but not objects, and the last two hold no JSON value. All must lead to the backup.
    const char* bad[] = {
        R"({"user":{"gold":"many"}})",
        R"({"user":{"guid":"not-a-guid"}})",
        R"({"uid":1000})",
        R"({"__last":"yesterday"})",
        R"({"user":[1]})",
        R"([1,2,3])",
        R"("text")",
        "null",
        "",
        "\xEF\xBB\xBF",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Each text gets its own folder, so files set aside for one cannot affect the next.
        TempDir d;
        Models good(d.str());
        good.Init();
        good.GetPlayerData().gold = 55;
        good.SaveToFile(true);
        good.GetPlayerData().gold = 66;
        good.SaveToFile(true);  // backup holds gold 55
        WriteAll(d.File("op.d0"), text);

        engine::LogCapture cap;
        Models m(d.str());
        m.Init();
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "Load Local Bak Save!!!"));
        EXPECT_EQ(m.GetPlayerData().gold, 55);
        EXPECT_EQ(m.GetUid(), "1000");
        // The saves were written by a first start and carry no id, so this one was made while
        // loading the backup.
        EXPECT_FALSE(m.GetSaveFileId().empty());
    }
}

TEST_F(ModelsTest, BothDamagedStartsANewPlayerAndKeepsBothFilesAside) {
    WriteAll(main(), "{\"user\":");
    WriteAll(bak(), "{\"user\":{\"gold\":true}}");
    engine::LogCapture cap;
    auto m = Start(dir);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Local Save Not Found"));
    EXPECT_EQ(m->GetPlayerData().gold, 15);
    // Counting files with the exact old contents shows that each damaged file was kept once and
    // unchanged.
    int keptMain = 0, keptBak = 0;
    for (auto& n : dir.Names()) {
        if (n.rfind("op.d0.bad-", 0) == 0 && ReadAll(dir.File(n)) == "{\"user\":") ++keptMain;
        if (n.rfind("op.d1.bad-", 0) == 0 && ReadAll(dir.File(n)) == "{\"user\":{\"gold\":true}}") ++keptBak;
    }
    EXPECT_EQ(keptMain, 1);
    EXPECT_EQ(keptBak, 1);
    EXPECT_EQ(ReadSave(main())["user"]["gold"], 15);
    // Both names were free when the new player was saved, so only a main file was written.
    EXPECT_FALSE(fs::exists(bak()));
}

TEST_F(ModelsTest, MissingMainUsesBackup) {
    auto m = Start(dir);
    m->GetPlayerData().gold = 21;
    // This puts gold 21 in the main file and leaves the first start's 15 in the backup.
    m->SaveToFile(true);
    fs::remove(main());
    auto again = Start(dir);
    EXPECT_EQ(again->GetPlayerData().gold, 15);
}

TEST_F(ModelsTest, EncryptedSavesReadBack) {
    // The switch is static and applies to every store, so it must be set before the first start
    // and cleared again below, or later tests would meet encoded files.
    Models::SAVE_ENCODE = true;
    {
        auto m = Start(dir);
        m->GetPlayerData().gold = 33;
        m->SaveToFile(true);
        std::string text = ReadAll(main());
        // Looks for a key name rather than a value, since a plain save would contain it whatever
        // the player's data.
        EXPECT_EQ(text.find("gold"), std::string::npos);
        auto again = Start(dir);
        EXPECT_EQ(again->GetPlayerData().gold, 33);
    }
    Models::SAVE_ENCODE = false;
    // A plain reader sees an unusable file pair and starts over without destroying them.
    engine::LogCapture cap;
    auto plain = Start(dir);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Local Save Not Found"));
    EXPECT_EQ(dir.Names().size(), 3u);  // the new main and the two encrypted files kept aside
}

TEST_F(ModelsTest, InstanceUsesTheConfiguredFolder) {
    // The folder has to be set before the first Instance call, which creates the shared store with
    // it.
    Models::SetPersistentDataPath(dir.str());
    Models& a = Models::Instance();
    EXPECT_EQ(&a, &Models::Instance());
    EXPECT_EQ(a.GetSaveFilePath(), dir.str() + "/op.d0");
    EXPECT_EQ(a.GetBakSaveFilePath(), dir.str() + "/op.d1");
    // Runs before the fixture's destructor deletes the folder that the shared store was pointed
    // at.
    Models::ResetInstanceForTests();
}

}  // namespace
