// The table service and the shipped tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "tables/TableMgr.h"

namespace game {
namespace {

using engine::LogLevel;

const std::string CONTENT = TILES_SOURCE_DIR "/content";
const std::string BOM_CONTENT = TILES_SOURCE_DIR "/tests/data/tables/bom_content";

TEST(TableMgr, LoadsEveryShippedTable) {
    TableMgr mgr(CONTENT);
    EXPECT_EQ(TableMgr::singleton(), &mgr);
    const auto loaders = mgr.CollectTables();
    ASSERT_EQ(loaders.size(), 3u);
    EXPECT_EQ(loaders[0].mFileName, "Table/Music");
    EXPECT_EQ(loaders[0].mTable, &mgr.MusicTable);
    EXPECT_FALSE(loaders[0].mNeedReplaceEnter);
    EXPECT_EQ(loaders[1].mFileName, "Table/ScoreJudge");
    EXPECT_EQ(loaders[1].mTable, &mgr.ScoreJudgeTable);
    EXPECT_EQ(loaders[2].mFileName, "Table/SongInfo");

    engine::LogCapture cap;
    EXPECT_TRUE(mgr.LoadTables(loaders));
    // The shipped texts bind every column and convert every cell.
    EXPECT_TRUE(cap.Entries().empty());
    EXPECT_EQ(mgr.notInitTables, (std::vector<TableLoader*>{&mgr.MusicTable, &mgr.ScoreJudgeTable, &mgr.SongInfoTable}));
    mgr.InitUnInitTables(TableInitType::Client);
    EXPECT_TRUE(mgr.notInitTables.empty());

    EXPECT_GE(mgr.GetMusicTable().ItemCount(), 1);
    Music_TableItem* first = mgr.GetMusicTable().GetItemByID(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->name.empty());
    EXPECT_GT(first->basebeat, 0.0f);
}

// The quality windows must suit this game's judging: every press is judged at a 1/58 s step, and the
// field may drift up to three steps from the music before it is corrected.
TEST(TableMgr, ScoreJudgeWindowsRunTightestFirst) {
    TableMgr mgr(CONTENT);
    ASSERT_TRUE(mgr.LoadTables(mgr.CollectTables()));
    const auto rows = mgr.GetScoreJudgeTable().Items();
    ASSERT_EQ(rows.size(), 4u);
    const float step = 1.0f / 58.0f;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->id, static_cast<int32_t>(i + 1));  // Perfect, Great, Good, NotBad
        if (i > 0) {
            EXPECT_GT(rows[i]->threshold, rows[i - 1]->threshold);
            EXPECT_LT(rows[i]->scorePercent, rows[i - 1]->scorePercent);
        }
    }
    EXPECT_EQ(rows[0]->scorePercent, 1.0f);
    EXPECT_GT(rows.back()->scorePercent, 0.0f);
    // A press exactly on time can be off by a whole step, so Perfect must hold more than one step...
    EXPECT_GT(rows[0]->threshold, step);
    // ...and at the largest drift (three steps plus the step itself) it still earns Great.
    EXPECT_GE(rows[1]->threshold, 4.0f * step);
}

TEST(TableMgr, MissingScoreJudgeTextIsAnEmptyTable) {
    // The fixture folder has a Music text saved with a byte-order mark and no ScoreJudge text.
    TableMgr mgr(BOM_CONTENT);
    engine::LogCapture cap;
    EXPECT_TRUE(mgr.LoadTables(mgr.CollectTables()));
    EXPECT_EQ(mgr.GetScoreJudgeTable().ItemCount(), 0);
    EXPECT_EQ(mgr.notInitTables.size(), 3u);  // SongInfo is missing there too
    // The mark is dropped when the text is decoded, so the id column binds and ids are real.
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(mgr.GetMusicTable().ItemCount(), 2);
    ASSERT_NE(mgr.GetMusicTable().GetItemByID(2), nullptr);
    EXPECT_EQ(mgr.GetMusicTable().GetItemByID(2)->id, 2);
    EXPECT_EQ(mgr.GetMusicTable().GetItemByID(2)->open_type, MusicOpenType::Gold);
    EXPECT_EQ(mgr.GetMusicTable().GetTableTypes()[0]._name, "id");
}

class MapTextSource : public ITableTextSource {
public:
    std::map<std::string, std::string> texts;
    std::vector<std::string> asked;
    std::optional<std::string> LoadText(const std::string& path) override {
        asked.push_back(path);
        auto it = texts.find(path);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
};

class PrefixedTableMgr : public TableMgr {
public:
    std::string transePath(const std::string& path) override { return "Patch/" + path; }
};

TEST(TableMgr, ReadsThroughAnInjectedSourceAndPathMapping) {
    auto source = std::make_shared<MapTextSource>();
    source->texts["Patch/Table/ScoreJudge"] =
        "id\ttext\tthreshold\tscorePercent\nint\tstring\tfloat\tfloat\nn\tn\tn\tn\n1\tPerfect\t0.05\t100%\n";
    source->texts["Patch/Table/Music"] = "id\tname\nint\tint\nn\tn\n1\tnot a number\n";
    source->texts["Patch/Table/SongInfo"] = "id\ttitle\nint\tstring\nn\tn\n1\tA title\n";
    PrefixedTableMgr mgr;
    mgr.SetTextSource(source);
    engine::LogCapture cap;
    // A Music text whose cells do not convert still reads (the errors are logged); one that failed
    // would make the result false without stopping ScoreJudge.
    EXPECT_TRUE(mgr.LoadTables(mgr.CollectTables()));
    EXPECT_EQ(source->asked, (std::vector<std::string>{"Patch/Table/Music", "Patch/Table/ScoreJudge", "Patch/Table/SongInfo"}));
    ASSERT_NE(mgr.GetScoreJudgeTable().GetItemByID(1), nullptr);
    EXPECT_EQ(mgr.GetScoreJudgeTable().GetItemByID(1)->threshold, 0.05f);
    EXPECT_TRUE(cap.ContainsSubstring("table[Patch/Table/Music]load error:id[1]colume[name]error msg"));

    source->texts["Patch/Table/Music"] = "id\tname\nint\tstring\nn\n";
    EXPECT_FALSE(mgr.LoadTables(mgr.CollectTables()));
    EXPECT_EQ(mgr.GetScoreJudgeTable().ItemCount(), 1);
    EXPECT_EQ(mgr.notInitTables.size(), 3u);  // a set: each table once
}

TEST(TableMgr, CheckRecordsTheTableName) {
    TableMgr mgr(CONTENT);
    CheckInfo info;
    ASSERT_TRUE(mgr.MusicTable.Read("Table/Music", false));
    mgr.MusicTable.Check(info);
    EXPECT_EQ(info.tableName, "Table/Music");
}

TEST(ContentFolderTextSource, StaysInsideTheResourcesFolder) {
    ContentFolderTextSource source(CONTENT);
    EXPECT_TRUE(source.LoadText("Table/Music").has_value());
    EXPECT_FALSE(source.LoadText("Table/NoSuchTable").has_value());
    for (const char* path : {"../README", "Table/../../README", "/etc/passwd", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(source.FileFor(path).has_value());
        EXPECT_FALSE(source.LoadText(path).has_value());
    }
    EXPECT_EQ(*source.FileFor("Table/Music"), std::filesystem::path(CONTENT) / "Resources" / "Table/Music.txt");
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The song list's marks: one to five by tiles per second, the band edges belonging to the harder band;
// no marks for an unknown (0, negative or not a number) figure.
TEST(SongInfo, DifficultyMarksByTilesPerSecond) {
    const std::pair<float, int> cases[] = {{0.0f, 0}, {-1.0f, 0}, {std::nanf(""), 0}, {0.4f, 1}, {1.49f, 1}, {1.5f, 2},
                                           {1.99f, 2}, {2.0f, 3}, {2.5f, 4}, {2.99f, 4}, {3.0f, 5}, {12.0f, 5}};
    for (const auto& [tps, marks] : cases) EXPECT_EQ(DifficultyMarks(tps), marks) << tps;
}

}  // namespace
}  // namespace game
